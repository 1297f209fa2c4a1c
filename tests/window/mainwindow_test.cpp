#include "device/usbconnection.h"
#include "device/usbdeviceconstants.h"
#include "terminal/statustexts.h"
#include "tests/fakes/countingtone.h"
#include "tests/fakes/fakeclock.h"
#include "tests/fakes/fakeusbapi.h"
#include "tests/window/mainwindowtest.h"
#include "window/centredplacement.h"
#include "window/common/messagebar.h"
#include "window/common/settings.h"
#include "window/log/logactions.h"
#include "window/log/logview.h"
#include "window/mainwindow.h"
#include "window/send/sendpanel.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <thread>

using namespace std::chrono_literals;
using Op = FakeUsbApi::Op;

namespace
{

const QString kSeparatorFill(16, u'_');

TEST_F(MainWindowTest, StartsWaitingForTheDevice)
{
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Quellon Debug Terminal"));
    EXPECT_EQ(window_->frameGeometry().size(), QSize(441, 399));
    EXPECT_EQ(window_->frameGeometry().center(), window_->screen()->availableGeometry().center());
    EXPECT_EQ(statusText(), statustexts::notConnected());
    EXPECT_TRUE(logText().isEmpty());
    EXPECT_FALSE(child<QCheckBox>("hexSwitch")->isChecked());

    auto* clear = child<QToolButton>("clearButton");
    EXPECT_EQ(clear->toolTip(), QStringLiteral("Очистить лог (Ctrl+Shift+K)"));
    EXPECT_EQ(clear->text(), QStringLiteral("Clear List"));
    EXPECT_FALSE(clear->icon().isNull());

    EXPECT_GE(child<QLabel>("statusText")->width(), 150);
    auto* recordPanel = child<QLabel>("recordPanel");
    EXPECT_GE(recordPanel->width(), 50);
    EXPECT_TRUE(recordPanel->text().isEmpty());
    EXPECT_TRUE(window_->statusBar()->isSizeGripEnabled());
}

// The state panel takes the room its state needs, never cutting it; the record panel beside it
// has the rest, and the window keeps its size.
TEST_F(MainWindowTest, TheStatePanelFitsEveryStateAndLeavesTheRestToTheRecordPanel)
{
    auto* status = child<QLabel>("statusText");
    auto* recordPanel = child<QLabel>("recordPanel");
    const QFontMetrics metrics(status->font());
    const QSize size = window_->size();
    for (const QString& text : statustexts::all()) {
        status->setText(text);
        QApplication::processEvents();
        SCOPED_TRACE(text.toStdString());
        EXPECT_GE(status->contentsRect().width(), metrics.horizontalAdvance(text));
        EXPECT_GE(status->width(), 150);
        EXPECT_LT(status->contentsRect().width(), metrics.horizontalAdvance(text) + 40);
        EXPECT_EQ(recordPanel->geometry().left(),
                  status->geometry().right() + 1 + window_->statusBar()->layout()->spacing());
        EXPECT_EQ(window_->size(), size);
    }
    status->setText(statustexts::connected());
    QApplication::processEvents();
    EXPECT_GE(recordPanel->width(), 200) << "the record panel is left too little room";
}

// Ctrl+S: a saved log says so in the status bar for a few seconds, in the record panel's place.
TEST_F(MainWindowTest, ASavedLogSaysSoInTheStatusBarForAWhile)
{
    QTemporaryDir dir;
    logView()->setFocus();
    QTest::keyClick(logView(), Qt::Key_S, Qt::ControlModifier);
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (dialog = window_->findChild<QFileDialog*>(QStringLiteral("saveDialog"))); },
        5000));
    dialog->selectFile(dir.filePath(QStringLiteral("saved.log")));
    static_cast<QDialog*>(dialog)->accept(); // the file dialog hides its accept()
    auto* note = child<QLabel>("statusNote");
    auto* recordPanel = child<QLabel>("recordPanel");
    ASSERT_TRUE(QTest::qWaitFor([&] { return note->isVisible(); }, 5000));
    EXPECT_EQ(note->text(), QStringLiteral("Лог сохранён: saved.log"));
    EXPECT_EQ(note->toolTip(), note->text());
    EXPECT_FALSE(recordPanel->isVisible());
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("saved.log"))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !note->isVisible(); }, 10'000)) << "stays for good";
    EXPECT_TRUE(recordPanel->isVisible());
}

TEST_F(MainWindowTest, KeepsTheLogFlushBetweenToolBarAndStatusBarAtEverySize)
{
    const QToolBar* toolBar = child<QToolBar>("toolBar");
    for (const QSize size : {QSize(441, 399), QSize(300, 200), QSize(900, 700), QSize(1200, 250)}) {
        window_->resize(size);
        QApplication::processEvents();
        const QRect log(logView()->mapTo(window_.get(), QPoint()), logView()->size());
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        EXPECT_EQ(log.left(), 0);
        EXPECT_EQ(log.width(), window_->width());
        EXPECT_EQ(log.top(), toolBar->geometry().bottom() + 1);
        EXPECT_EQ(log.bottom() + 1, window_->statusBar()->geometry().top());
    }
}

// A size the user gives the window, frame included, is where the next one starts, centred as the
// first; one larger than the screen is cut to the screen. Its place is never kept.
TEST_F(MainWindowTest, TheNextWindowStartsCentredAtTheSizeTheUserGaveTheLastOne)
{
    const auto centred = [&](QSize outer) {
        const QRect available = window_->screen()->availableGeometry();
        const QSize room = available.size() - outer;
        return QRect(available.topLeft() + QPoint(room.width() / 2, room.height() / 2), outer);
    };
    ASSERT_TRUE(resizeOnceFree({601, 451}));
    window_->move(10, 10);
    const QSize given = window_->frameGeometry().size();
    window_->close();
    openWindow();
    EXPECT_EQ(window_->frameGeometry(), centred(given));
    // Closed as it was opened, it leaves the size as it was.
    window_->close();
    openWindow();
    EXPECT_EQ(window_->frameGeometry(), centred(given));

    Settings().setWindowSize({5000, 4000});
    openWindow();
    EXPECT_EQ(window_->frameGeometry(), window_->screen()->availableGeometry());
    Settings().setWindowSize({});
    openWindow();
    EXPECT_EQ(window_->frameGeometry(), centred({441, 399})) << "the first start's size is lost";
}

// A second terminal's window opens a step down and to the right of the first, not over it; once
// the first is gone, the next one opens centred in its place.
TEST_F(MainWindowTest, ASecondWindowOpensAStepAsideOfTheFirst)
{
    FakeUsbApi api;
    CountingTone tone;
    UsbConnection connection(api, tone);
    const QRect first = window_->frameGeometry();
    const int step = CentredPlacement::kCascadeStep;
    const auto openBeside = [&] {
        auto window = std::make_unique<MainWindow>(connection);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    };
    EXPECT_EQ(openBeside()->frameGeometry(), first.translated(step, step));
    window_.reset();
    EXPECT_EQ(openBeside()->frameGeometry(), first);
}

// Made narrow, the toolbar offers what does not fit behind its overflow button; wide again, it
// shows every item in one row and no overflow button, also where the user had opened it.
TEST_F(MainWindowTest, TheToolBarShowsEveryItemAndNoOverflowButtonOnceWideAgain)
{
    auto* toolBar = child<QToolBar>("toolBar");
    auto* overflow = toolBar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(overflow, nullptr);
    const int height = toolBar->height();
    const QWidget* const items[] = {child<QWidget>("clearButton"), child<QWidget>("hexSwitch"),
                                    child<QWidget>("recordButton"),
                                    child<QWidget>("sendLineButton")};
    for (const bool opened : {false, true, false}) {
        SCOPED_TRACE(opened ? "opened while narrow" : "left alone while narrow");
        ASSERT_TRUE(resizeOnceFree({80, 399}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return overflow->isVisible(); }, 5000))
            << "nothing overflowed at 80 px";
        if (opened)
            overflow->click();
        ASSERT_TRUE(resizeOnceFree({600, 399}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !overflow->isVisible(); }, 5000))
            << "the overflow button stayed";
        EXPECT_EQ(toolBar->height(), height) << "the toolbar kept a second row";
        for (const QWidget* item : items) {
            EXPECT_TRUE(item->isVisible()) << item->objectName().toStdString();
            EXPECT_LT(item->geometry().top(), items[0]->geometry().bottom())
                << item->objectName().toStdString() << " is not in the first row";
        }
    }
}

// What is being sent and a record's failure can both be on show: each keeps its place, the
// send strip under the log and the message bar right above the status bar.
TEST_F(MainWindowTest, TheSendStripAndTheMessageBarStackBetweenTheLogAndTheStatusBar)
{
    auto* strip = child<SendPanel>("sendPanel");
    auto* bar = child<MessageBar>("messageBar");
    strip->showMessage(QStringLiteral("Не отправлено: устройство не подключено"));
    bar->showMessage(MessageBar::Level::Error,
                     QStringLiteral("Запись не начата: путь не найден\n/нет/такой/папки/r.log"),
                     QStringLiteral("Выбрать другой файл…"));
    const auto inWindow = [&](const QWidget* widget) {
        return QRect(widget->mapTo(window_.get(), QPoint()), widget->size());
    };
    for (const QSize size : {QSize(441, 399), QSize(900, 700)}) {
        window_->resize(size);
        QApplication::processEvents();
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        ASSERT_TRUE(strip->isVisible() && bar->isVisible());
        const QRect log = inWindow(logView());
        EXPECT_GT(log.height(), 0);
        EXPECT_LE(log.bottom(), inWindow(strip).top());
        EXPECT_LE(inWindow(strip).bottom(), inWindow(bar).top());
        EXPECT_EQ(inWindow(bar).bottom() + 1, window_->statusBar()->geometry().top());
        EXPECT_EQ(inWindow(bar).width(), window_->width());
    }
}

// Ctrl+Shift+K clears, Ctrl+Shift+H flips the Hex switch, Ctrl+Shift+R starts a record through its
// dialog and stops it, as their buttons do; their tooltips name them, and none reaches the device.
TEST_F(MainWindowTest, TheToolBarsKeysDoWhatItsButtonsDoAndSendNothing)
{
    connectDevice();
    receive("one", QStringLiteral("one"));
    auto* hex = child<QCheckBox>("hexSwitch");
    EXPECT_EQ(hex->toolTip(),
              QStringLiteral("Показывать байты в шестнадцатеричном виде (Ctrl+Shift+H)"));
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    logView()->setFocus();
    type(Qt::Key_K, QStringLiteral("k"), ctrlShift);
    EXPECT_TRUE(logText().isEmpty());
    for (const bool on : {true, false}) {
        type(Qt::Key_H, QStringLiteral("h"), ctrlShift);
        EXPECT_EQ(hex->isChecked(), on);
    }
    type(Qt::Key_R, QStringLiteral("r"), ctrlShift);
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            dialog = window_->findChild<QFileDialog*>(QStringLiteral("recordDialog"));
            return dialog && dialog->isVisible();
        },
        5000));
    QTemporaryDir dir;
    dialog->selectFile(dir.filePath(QStringLiteral("r.log")));
    static_cast<QDialog*>(dialog)->accept(); // the file dialog hides its accept()
    ASSERT_TRUE(window_->recorder().isRecording());
    logView()->setFocus();
    type(Qt::Key_R, QStringLiteral("r"), ctrlShift);
    EXPECT_FALSE(window_->recorder().isRecording());

    // Keys go out in typing order: a key typed after them is the first byte written.
    type(Qt::Key_Z, QStringLiteral("z"));
    EXPECT_TRUE(waitForWrites(1));
    EXPECT_EQ(written(), "z");
}

// Shift+F10 opens the log's menu, by the log, as the Menu key does; it offers the toolbar's
// actions with their keys, and every entry has a letter of its own to choose it by.
TEST_F(MainWindowTest, ShiftF10OpensTheMenuWhoseEntriesEachHaveALetterOfTheirOwn)
{
    QCursor::setPos(window_->screen(), 0, 0); // away from the window
    logView()->setFocus();
    QList<QAction*> entries;
    QRect shown;
    // The menu runs a loop of its own: it is looked at and closed from within that loop.
    QTimer look;
    look.setSingleShot(true);
    QObject::connect(&look, &QTimer::timeout, [&] {
        QMenu* menu = nullptr;
        if (!QTest::qWaitFor(
                [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); },
                5000))
            return;
        entries = menu->actions();
        shown = menu->geometry();
        menu->close();
    });
    look.start(0);
    type(Qt::Key_F10, QString(), Qt::ShiftModifier);
    ASSERT_FALSE(entries.isEmpty()) << "no menu opened";
    EXPECT_TRUE(shown.intersects(window_->frameGeometry())) << "the menu opened away from the log";

    QStringList keys;
    QString letters;
    for (const QAction* entry : entries) {
        if (entry->isSeparator())
            continue;
        const QString text = entry->text();
        SCOPED_TRACE(text.toStdString());
        keys << QString(text).remove(u'&') + u' ' + entry->shortcut().toString();
        ASSERT_EQ(text.count(u'&'), 1);
        const QChar letter = text.at(text.indexOf(u'&') + 1).toLower();
        EXPECT_EQ(letter.script(), QChar::Script_Cyrillic);
        EXPECT_FALSE(letters.contains(letter)) << "the letter is taken by another entry";
        letters += letter;
    }
    for (const char* expected : {"Очистить лог Ctrl+Shift+K", "Режим Hex Ctrl+Shift+H",
                                 "Запись в файл… Ctrl+Shift+R", "Строка команды Ctrl+Shift+L"})
        EXPECT_TRUE(keys.contains(QString::fromUtf8(expected))) << expected;
}

TEST_F(MainWindowTest, ClearTakesWhatCameBeforeItAndKeepsTheGapClock)
{
    connectDevice();
    // The block is read and queued for the window, but no event runs here before the click: the
    // clear must take the queued block with it, or it shows up after the clear.
    api_.pushRead("one");
    ASSERT_TRUE(api_.waitFor([](const std::vector<FakeUsbApi::Call>& calls) {
        const auto read = std::find_if(calls.begin(), calls.end(), [](const auto& call) {
            return call.op == Op::BulkRead && call.data == "one";
        });
        return read != calls.end() && std::any_of(read, calls.end(), [](const auto& call) {
                   return call.op == Op::ControlMsg;
               });
    }));
    child<QToolButton>("clearButton")->click();
    EXPECT_TRUE(logText().isEmpty());

    clock_.advance(100ms);
    receive("two", QStringLiteral("two"));
    EXPECT_EQ(logText().toStdString(), "two")
        << "the block from before the clear, or a separator after 0.1 s";

    clock_.advance(201ms);
    receive("three", QStringLiteral("three"));
    // The separator goes on a line of its own, and the block starts the next one (the described
    // behaviour let it continue the separator's line).
    const QStringList lines = logText().split(u'\n');
    ASSERT_EQ(lines.size(), 3) << logText().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("two"));
    EXPECT_TRUE(lines[1].startsWith(kSeparatorFill) && lines[1].endsWith(kSeparatorFill))
        << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("three"));
    EXPECT_EQ(connection_.isConnected(), true);
    EXPECT_TRUE(child<QLabel>("recordPanel")->text().isEmpty());
}

TEST_F(MainWindowTest, TypedCharactersReachTheDeviceInOrderWhileConnected)
{
    connectDevice();
    logView()->setFocus();
    type(Qt::Key_H, QStringLiteral("h"));
    type(0x416, QString(u'Ж'), Qt::ShiftModifier);
    type(Qt::Key_Return, QStringLiteral("\r"));
    type(Qt::Key_Backspace, QStringLiteral("\b"));
    type(Qt::Key_C, QStringLiteral("\x03"), Qt::ControlModifier);
    type(Qt::Key_Up, QString());
    type(Qt::Key_unknown, QString(u'你'));
    type(Qt::Key_1, QStringLiteral("1"));

    const std::string expected = "h\xC6\r\b\x03"
                                 "1";
    EXPECT_TRUE(waitForWrites(int(expected.size())));
    EXPECT_EQ(written(), expected);
    EXPECT_TRUE(logText().isEmpty()) << "typed characters are not echoed";
}

TEST_F(MainWindowTest, CharactersTypedWhileNotConnectedAreDropped)
{
    logView()->setFocus();
    type(Qt::Key_X, QStringLiteral("x"));
    connectDevice();
    type(Qt::Key_Z, QStringLiteral("z"));
    EXPECT_TRUE(waitForWrites(1));
    // Keys go out in typing order: an x not written before the z is never written.
    EXPECT_EQ(written(), "z");
    EXPECT_TRUE(logText().isEmpty());
}

TEST_F(MainWindowTest, HexSwitchFlippedBetweenTwoBlocksChangesOnlyTheSecond)
{
    connectDevice();
    receive("AB", QStringLiteral("AB"));
    child<QCheckBox>("hexSwitch")->click();
    receive("CD", QStringLiteral("43 44 "));
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("AB")));
    EXPECT_FALSE(log.contains(QStringLiteral("41 42")));
    EXPECT_FALSE(log.contains(QStringLiteral("CD")));
}

TEST_F(MainWindowTest, ClosingWhileTheDeviceStreamsEndsTheWorkerBeforeTheHandleCloses)
{
    connectDevice();
    // Each read takes a while, so the close comes while the worker is inside one.
    expectCloseEndsWorkerFirst(1'000, 5ms, 1'000);
}

TEST_F(MainWindowTest, ClosingWhileTheWindowFallsBehindAStreamEndsTheWorker)
{
    connectDevice();
    // Reads answer at once: the worker outruns the window and waits for it when the close comes.
    // The close lets the window take what waits before the worker is stopped, and on a loaded
    // machine the worker reads a thousand blocks meanwhile; one that never stops reads them all.
    expectCloseEndsWorkerFirst(50'000, 0ms, 50'000);
}

TEST_F(MainWindowTest, FailedPollRequestWithoutSoundFlashesTheStatusPanelBriefly)
{
    connectDevice();
    tone_.setSilent(true);
    auto* status = child<QLabel>("statusText");
    const QColor normal = status->palette().color(status->backgroundRole());
    api_.pushResult(Op::ControlMsg, -ETIMEDOUT);
    ASSERT_TRUE(QTest::qWaitFor([&] { return status->autoFillBackground(); }, 5000));
    EXPECT_NE(status->palette().color(status->backgroundRole()), normal);
    // Over by itself, and the text stays.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !status->autoFillBackground(); }, 5000));
    EXPECT_EQ(status->palette().color(status->backgroundRole()), normal);
    EXPECT_EQ(statusText(), statustexts::connected());
}

// The time the worker read for a block reaches the window's lines with the block.
TEST_F(MainWindowTest, LinesKeepTheTimeTheWorkerReadForTheirBlock)
{
    connectDevice();
    const LineTime first = clock_.wallNow();
    receive("one\r\nt", QStringLiteral("one"));
    clock_.advance(150ms); // no separator: the line goes on
    receive("wo\r\nthree\r\n", QStringLiteral("three"));
    const LineStore& store = logView()->store();
    std::map<QByteArray, LineTime> times;
    for (std::uint64_t id = store.firstId(); id < store.lastId(); ++id)
        times[store.line(id).toByteArray()] = store.time(id);
    EXPECT_EQ(times["one"], first);
    EXPECT_EQ(times["two"], first) << "a line keeps the time of its first block";
    EXPECT_EQ(times["three"], first + 150);
}

// What the user chooses in the menu is there at the next start; --line-times shows the column
// for one run and leaves the choice as it was.
TEST_F(MainWindowTest, TheTimeColumnChoiceIsRememberedAndTheCommandLineShowsItForOneRun)
{
    EXPECT_EQ(logView()->lineTimes(), LineTimes::Hidden);
    logView()->logActions().lineTimes()->trigger();
    logView()->logActions().lineTimeDeltas()->trigger();
    EXPECT_EQ(logView()->lineTimes(), LineTimes::SincePrevious);

    openWindow();
    EXPECT_EQ(logView()->lineTimes(), LineTimes::SincePrevious);
    logView()->logActions().lineTimes()->trigger();
    EXPECT_EQ(logView()->lineTimes(), LineTimes::Hidden);

    openWindow();
    EXPECT_EQ(logView()->lineTimes(), LineTimes::Hidden);
    window_->showLineTimes();
    EXPECT_EQ(logView()->lineTimes(), LineTimes::SincePrevious);
    openWindow();
    EXPECT_EQ(logView()->lineTimes(), LineTimes::Hidden);

    Settings().setLineTimeDeltas(false);
}

// The characters beside hex rows are off at the first start and as chosen at the next.
TEST_F(MainWindowTest, TheHexCharactersChoiceIsRemembered)
{
    EXPECT_FALSE(logView()->hexCharsShown());
    logView()->logActions().hexChars()->trigger();
    EXPECT_TRUE(logView()->hexCharsShown());
    openWindow();
    EXPECT_TRUE(logView()->hexCharsShown());
    logView()->logActions().hexChars()->trigger();
    openWindow();
    EXPECT_FALSE(logView()->hexCharsShown());
}

// With terminal keys on, the arrows reach the device as a terminal's and the shell's echo edits
// its line; the choice comes back in the next window.
TEST_F(MainWindowTest, TerminalKeysSendSequencesEditTheEchoAndAreRemembered)
{
    connectDevice();
    logView()->setFocus();
    QAction* terminalKeys = logView()->logActions().terminalKeys();
    EXPECT_FALSE(terminalKeys->isChecked());
    terminalKeys->trigger();
    type(Qt::Key_Up, QString());
    type(Qt::Key_Tab, QStringLiteral("\t"));
    EXPECT_TRUE(waitForWrites(4));
    EXPECT_EQ(written(), "\x1b[A\t");
    receive("> lx\bs\x1b[K", QStringLiteral("> ls"));
    EXPECT_TRUE(logText().endsWith(QStringLiteral("> ls"))) << logText().toStdString();
    // A pause inside the line being edited does not cut it with a separator.
    clock_.advance(500ms);
    receive("\b\bpwd", QStringLiteral("> pwd"));
    EXPECT_TRUE(logText().endsWith(QStringLiteral("> pwd"))) << logText().toStdString();

    openWindow();
    EXPECT_TRUE(logView()->logActions().terminalKeys()->isChecked());
    logView()->logActions().terminalKeys()->trigger();
    openWindow();
    EXPECT_FALSE(logView()->logActions().terminalKeys()->isChecked());
}

TEST_F(MainWindowTest, AKeyWithoutAWindows1251ByteSaysSoInTheStatusBarAndSendsNothing)
{
    connectDevice();
    logView()->setFocus();
    type(Qt::Key_unknown, QString(u'✓'));
    auto* note = child<QLabel>("statusNote");
    ASSERT_TRUE(QTest::qWaitFor([&] { return note->isVisible(); }, 5000));
    // At the window's first size the note's middle is cut; its tooltip holds the whole text.
    EXPECT_EQ(note->toolTip(), QStringLiteral("Не отправлено: «✓» (U+2713) нет в Windows-1251"));
    EXPECT_TRUE(note->text().startsWith(QStringLiteral("Не отправлено")))
        << note->text().toStdString();
    type(Qt::Key_1, QStringLiteral("1"));
    EXPECT_TRUE(waitForWrites(1));
    EXPECT_EQ(written(), "1");
}

// The font size, the colours switch and the find bar's case switch come back in the next run;
// a record started then leaves the sequences out only while the colours are shown.
TEST_F(MainWindowTest, LookAndFindCaseAreRememberedForTheNextWindow)
{
    EXPECT_EQ(logView()->fontSize(), 8);
    EXPECT_TRUE(logView()->coloursShown());
    QTest::keyClick(logView(), Qt::Key_Equal, Qt::ControlModifier);
    logView()->logActions().colours()->trigger();
    auto* matchCase = window_->findChild<QCheckBox*>(QStringLiteral("findMatchCase"));
    ASSERT_NE(matchCase, nullptr);
    matchCase->click();

    openWindow();
    EXPECT_EQ(logView()->fontSize(), 9);
    EXPECT_FALSE(logView()->coloursShown());
    EXPECT_TRUE(window_->findChild<QCheckBox*>(QStringLiteral("findMatchCase"))->isChecked());
    QTest::keyClick(logView(), Qt::Key_0, Qt::ControlModifier);
    logView()->logActions().colours()->trigger();
    window_->findChild<QCheckBox*>(QStringLiteral("findMatchCase"))->click();
    // What the window changed last reaches the file, at the latest when it is gone.
    window_.reset();
    Settings settings;
    EXPECT_EQ(settings.fontSize(), 8);
    EXPECT_TRUE(settings.coloursShown());
    EXPECT_FALSE(settings.findMatchesCase());
}

// The window and its panels share one set of settings: a folder where the file should be is
// said once, and the window opens and goes on.
TEST_F(MainWindowTest, AFolderAtTheSettingsPathIsSaidOnce)
{
    const QString file = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/quellon-debug-terminal/quellon-debug-terminal.conf");
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkpath(file));
    testing::internal::CaptureStderr();
    openWindow();
    window_.reset();
    const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
    QDir(file).removeRecursively();
    EXPECT_EQ(said.count(QStringLiteral("the settings file")), 1) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("'%1' is not a regular file; ignored").arg(file)))
        << said.toStdString();
}

} // namespace
