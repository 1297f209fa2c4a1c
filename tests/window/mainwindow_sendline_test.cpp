#include "send/savedcommand.h"
#include "send/sendmessages.h"
#include "tests/window/mainwindowtest.h"
#include "window/common/settings.h"
#include "window/send/sendline.h"
#include "window/send/sendpanel.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>

using namespace std::chrono_literals;

namespace
{

// The send line as the user meets it in the window, sending through the window's own queue.
class SendLineWindowTest : public MainWindowTest
{
protected:
    void TearDown() override
    {
        // The next test's window starts as a first start does.
        window_.reset();
        Settings settings;
        settings.setSendLineShown(false);
        settings.setSendHistory({});
        settings.setSendLineEnding({});
        settings.setSendHex(false);
        settings.setBytePause(0ms);
        settings.setSavedCommands({});
    }

    static QString settingsFile()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               QStringLiteral("/quellon-debug-terminal/quellon-debug-terminal.conf");
    }

    SendLine* line() const { return child<SendLine>("sendLine"); }
    QLineEdit* field() const { return child<QLineEdit>("sendLineField"); }
    void ctrlShiftL() { type(Qt::Key_L, QStringLiteral("\x0c"), kCtrlShift); }
    void typeInField(const QString& text, Qt::Key end = Qt::Key_Return)
    {
        QTest::keyClicks(field(), text);
        QTest::keyClick(field(), end);
    }

    static constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;
};

// Hidden at the first start, its button fits the toolbar at the window's first size; its key from
// the log shows it with the focus in the field and never reaches the device. A command typed
// while the device is away stays with the reason; once it is back, the command goes out behind a
// paste still being sent, and a key typed in the log after it follows it.
TEST_F(SendLineWindowTest, ACommandFollowsAPasteAndPrecedesAKeyTypedAfterIt)
{
    // A paste long enough to be still going when the command comes.
    Settings().setBytePause(1ms);
    openWindow();
    auto* button = child<QToolButton>("sendLineButton");
    EXPECT_EQ(button->toolTip(), QStringLiteral("Строка команды (Ctrl+Shift+L)"));
    EXPECT_TRUE(button->isVisible());
    EXPECT_FALSE(child<QToolBar>("toolBar")
                     ->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"))
                     ->isVisible())
        << "the toolbar overflows at its first size";
    EXPECT_FALSE(line()->isVisible());

    logView()->setFocus();
    ctrlShiftL();
    ASSERT_TRUE(line()->isVisible());
    EXPECT_TRUE(field()->hasFocus());
    typeInField(QStringLiteral("cmd"));
    EXPECT_EQ(line()->reason(), sendmessages::notConnected());
    EXPECT_EQ(field()->text(), QStringLiteral("cmd"));

    connectDevice();
    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_TRUE(logView()->hasFocus());
    const QString paste(200, u'p');
    QApplication::clipboard()->setText(paste);
    type(Qt::Key_V, QStringLiteral("\x16"), kCtrlShift);
    ctrlShiftL();
    EXPECT_TRUE(line()->isVisible());
    ASSERT_TRUE(field()->hasFocus()) << "the key did not take the focus to the line shown";
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_TRUE(field()->text().isEmpty());
    QTest::keyClick(field(), Qt::Key_Escape);
    type(Qt::Key_Z, QStringLiteral("z"));

    const std::string expected = paste.toStdString() + "cmd\rz";
    ASSERT_TRUE(waitForWrites(int(expected.size())));
    EXPECT_EQ(written(), expected);
    EXPECT_FALSE(child<SendPanel>("sendPanel")->isVisible()) << "a short send showed progress";

    // Pressed in the line, the key hides it and the log has the focus.
    ctrlShiftL();
    field()->setFocus();
    QTest::keyClick(field(), Qt::Key_L, kCtrlShift);
    EXPECT_FALSE(line()->isVisible());
    EXPECT_TRUE(logView()->hasFocus());
}

// The line's state, its choices and its history come back in the next window.
TEST_F(SendLineWindowTest, TheLineAndWhatItHeldComeBackInTheNextWindow)
{
    connectDevice();
    ctrlShiftL();
    child<QAbstractButton>("sendLineHex")->click();
    auto* ending = child<QComboBox>("sendLineEnding");
    ending->setCurrentIndex(ending->findText(QStringLiteral("LF")));
    emit ending->activated(ending->currentIndex());
    typeInField(QStringLiteral("41"));
    typeInField(QStringLiteral("42 43"));
    ASSERT_TRUE(waitForWrites(5));
    EXPECT_EQ(written(), "A\nBC\n");

    openWindow();
    EXPECT_TRUE(line()->isVisible());
    EXPECT_TRUE(line()->isHex());
    EXPECT_EQ(line()->lineEnding(), LineEnding::Lf);
    field()->setFocus();
    QTest::keyClick(field(), Qt::Key_Up);
    EXPECT_EQ(field()->text(), QStringLiteral("42 43"));
    QTest::keyClick(field(), Qt::Key_Up);
    EXPECT_EQ(field()->text(), QStringLiteral("41"));
}

// A history the file holds as something else is said once and left in the file, which is not
// written until the user changes something.
TEST_F(SendLineWindowTest, AHistoryOfAnotherKindIsIgnoredAndTheFileKeptUntilAChange)
{
    window_.reset();
    const QByteArray text = "[send]\nhistory=@Rect(1 2 3 4)\nlineShown=true\n";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settingsFile()).path()));
    QFile file(settingsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    testing::internal::CaptureStderr();
    openWindow();
    const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_EQ(said.count(QStringLiteral("send history")), 1) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("quellon-debug-terminal: the send history in the "
                                             "settings file '%1' is not a list of texts; ignored\n")
                                  .arg(settingsFile())))
        << said.toStdString();
    ASSERT_TRUE(line()->isVisible());
    field()->setFocus();
    QTest::keyClick(field(), Qt::Key_Up);
    EXPECT_TRUE(field()->text().isEmpty());
    window_.reset();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), text);
    file.close();

    openWindow();
    connectDevice();
    field()->setFocus();
    typeInField(QStringLiteral("AT"));
    ASSERT_TRUE(waitForWrites(3));
    window_.reset();
    EXPECT_EQ(Settings().sendHistory(), QStringList{QStringLiteral("AT")});
}

// Saved commands in the window: the row stands above the field, a button and its Alt key send
// through the window's queue, the sending strip's stop button ends a repeat, and "+" saves what
// the field holds.
TEST_F(SendLineWindowTest, SavedCommandsSendThroughTheWindowAndTheStripStopsTheirRepeat)
{
    window_.reset();
    Settings().setSavedCommands(savedcommands::write(
        {{QStringLiteral("Версия"), QStringLiteral("ver"), false, LineEnding::Cr, {}},
         {QStringLiteral("Опрос"), QStringLiteral("?"), false, LineEnding::None, 20ms}}));
    openWindow();
    connectDevice();
    ctrlShiftL();
    auto* row = child<QWidget>("savedCommands");
    ASSERT_TRUE(row->isVisible());
    EXPECT_LT(row->mapTo(line(), QPoint()).y(), field()->mapTo(line(), QPoint()).y())
        << "the row is not above the field";

    child<QAbstractButton>("savedCommand1")->click();
    QTest::keyClick(field(), Qt::Key_Escape);
    type(Qt::Key_1, QStringLiteral("1"), Qt::AltModifier);
    ASSERT_TRUE(waitForWrites(8));
    EXPECT_EQ(written(), "ver\rver\r");

    // A repeat goes on until the sending strip's stop button is clicked.
    type(Qt::Key_2, QStringLiteral("2"), Qt::AltModifier);
    // The repeat's next send waits for the queue's word, which comes through the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return written().size() >= 11; }, 5000))
        << "the repeat did not go three times: " << written();
    child<QAbstractButton>("sendStop")->click();
    const size_t afterStop = written().size();
    QTest::qWait(100);
    EXPECT_LE(written().size(), afterStop + 1) << "the repeat went on after its stop";

    // "+" offers what the field holds.
    field()->setFocus();
    QTest::keyClicks(field(), QStringLiteral("AT+GMR"));
    child<QAbstractButton>("saveCommand")->click();
    auto* dialog = window_->findChild<QDialog*>(QStringLiteral("saveCommandDialog"));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window_->findChild<QWidget*>(QStringLiteral("savedCommand3")); }, 5000));
    EXPECT_TRUE(child<QWidget>("savedCommand3")->toolTip().contains(QStringLiteral("AT+GMR")))
        << child<QWidget>("savedCommand3")->toolTip().toStdString();
}

} // namespace
