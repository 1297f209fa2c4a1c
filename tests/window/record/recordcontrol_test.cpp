/*
 * Drives recording through a real MainWindow on a fake USB connection: a test starts a record by
 * the toolbar toggle or by a target given at construction, then compares the button, the panel,
 * the message bar and the file on disk. makeWindow() has to come first, since window_ starts null
 * and the accessors search it for widgets by object name at each call. No device is plugged in, so
 * no bytes arrive, and losses are staged by emitting the recorder's signal. What was chosen last
 * is kept in the settings, which outlive a window and so can reach from one test into the next.
 */
#include "device/usbconnection.h"
#include "record/recorder.h"
#include "record/recordmessages.h"
#include "tests/fakes/countingtone.h"
#include "tests/fakes/fakeusbapi.h"
#include "window/common/messagebar.h"
#include "window/common/settings.h"
#include "window/mainwindow.h"
#include "window/record/recorddialog.h"
#include "window/record/recordpanel.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <map>

namespace
{

// The record's toolbar toggle, its dialog and its status panel, in the window offscreen.
class RecordControlTest : public ::testing::Test
{
protected:
    // The default target starts no record. A second call builds the new window before the
    // assignment destroys the old one, so a test that wants a second run resets window_ first.
    void makeWindow(const RecordTarget& record = {})
    {
        window_ = std::make_unique<MainWindow>(connection_, record);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }

    QToolButton* button() const
    {
        return window_->findChild<QToolButton*>(QStringLiteral("recordButton"));
    }
    RecordPanel* panel() const
    {
        return window_->findChild<RecordPanel*>(QStringLiteral("recordPanel"));
    }
    // Null while no such dialog exists, which is why the waits test the pointer before isVisible()
    // and look it up again at each poll.
    RecordDialog* dialog() const
    {
        return window_->findChild<RecordDialog*>(QStringLiteral("recordDialog"));
    }
    MessageBar* bar() const
    {
        return window_->findChild<MessageBar*>(QStringLiteral("messageBar"));
    }
    QAbstractButton* barButton(const char* name) const
    {
        return bar()->findChild<QAbstractButton*>(QString::fromLatin1(name));
    }

    // Clicks the toggle and answers its dialog with path and format, or cancels it.
    void startFromToolBar(const QString& path, RecordFormat format)
    {
        // The click has to return while the dialog is open, because the lines below answer the
        // dialog from this same thread.
        button()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog() && dialog()->isVisible(); }, 5000));
        EXPECT_FALSE(button()->isChecked()) << "on before a file was chosen";
        const std::map<RecordFormat, QString> filters{
            {RecordFormat::Text, QStringLiteral("Текст, как в логе (*)")},
            {RecordFormat::TextWithTimes, QStringLiteral("Текст со временем строк (*)")},
            {RecordFormat::Raw, QStringLiteral("Байты устройства без изменений (*)")}};
        // The filters carry their "(*)" pattern, as nameFilters() returns them. Selecting one that
        // is not in the list would leave the earlier form chosen, so its presence is checked
        // first.
        ASSERT_TRUE(dialog()->nameFilters().contains(filters.at(format)));
        dialog()->selectNameFilter(filters.at(format));
        dialog()->selectFile(path);
        if (path.isEmpty())
            dialog()->reject();
        else
            static_cast<QDialog*>(dialog())->accept(); // the file dialog hides its accept()
        // Runs what the answer has queued, so that a caller can check the button and the panel at
        // once.
        QApplication::processEvents();
    }

    // Clicks the toggle, with no record running, and expects the dialog to offer target.
    void expectOffered(const RecordTarget& target)
    {
        // With a record running, this click would stop it and open no dialog, and the wait below
        // would time out.
        button()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog() && dialog()->isVisible(); }, 5000));
        EXPECT_EQ(dialog()->target().path, target.path);
        EXPECT_EQ(dialog()->target().format, target.format);
        dialog()->reject();
    }

    // Only builds the path. A folder within name is not created, so "missing/r.log" gives a file
    // that cannot be opened.
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    // Members are destroyed in reverse order: the window goes first, then the connection it uses,
    // then the fakes the connection refers to, and the folder with the record files last.
    QTemporaryDir dir_;
    FakeUsbApi api_;
    CountingTone tone_;
    UsbConnection connection_{api_, tone_};
    std::unique_ptr<MainWindow> window_;
};

TEST_F(RecordControlTest, TheToggleAsksForAFileAndShowsPlainlyThatTheRecordRuns)
{
    makeWindow();
    // QIcon has no comparison of its own, so the rendered 16-pixel images are compared instead.
    const QImage idle = button()->icon().pixmap(16).toImage();
    EXPECT_FALSE(idle.isNull());
    EXPECT_FALSE(button()->isChecked());
    EXPECT_EQ(button()->toolTip(),
              QStringLiteral("Записывать всё, что приходит, в файл (Ctrl+Shift+R)"));

    QFile existing(path("r.bin"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("kept");
    existing.close();
    startFromToolBar(path("r.bin"), RecordFormat::Raw);
    EXPECT_TRUE(button()->isChecked());
    EXPECT_NE(button()->icon().pixmap(16).toImage(), idle) << "recording looks as idle";
    EXPECT_TRUE(button()->toolTip().contains(path("r.bin")));
    EXPECT_TRUE(button()->toolTip().contains(QStringLiteral("Байты устройства без изменений")));
    EXPECT_EQ(panel()->fullText(), QStringLiteral("Запись, байты: ") + path("r.bin"));
    // The panel may shorten its text() to fit, so the tooltip has to carry the full one.
    EXPECT_EQ(panel()->toolTip(), panel()->fullText());

    button()->click();
    EXPECT_FALSE(button()->isChecked());
    EXPECT_EQ(button()->icon().pixmap(16).toImage(), idle);
    EXPECT_TRUE(panel()->text().isEmpty());
    EXPECT_TRUE(panel()->toolTip().isEmpty());
    // No bytes arrived and the raw form writes no header, so the file must hold exactly the four
    // bytes from before the record.
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "kept") << "the dialog's file was truncated";

    expectOffered({path("r.bin"), RecordFormat::Raw});
}

TEST_F(RecordControlTest, ARecordFromTheCommandLineShowsAsRunningAndIsOfferedAgain)
{
    makeWindow({path("cli.bin"), RecordFormat::Raw});
    EXPECT_TRUE(button()->isChecked());
    EXPECT_TRUE(button()->toolTip().contains(path("cli.bin")));
    EXPECT_EQ(panel()->fullText(), QStringLiteral("Запись, байты: ") + path("cli.bin"));

    // Stops the record, since expectOffered() needs the toggle to open the dialog.
    button()->click();
    expectOffered({path("cli.bin"), RecordFormat::Raw});
}

TEST_F(RecordControlTest, TheFormWithTimesStartsWithItsHeaderAndIsOfferedAgain)
{
    makeWindow();
    startFromToolBar(path("t.log"), RecordFormat::TextWithTimes);
    EXPECT_TRUE(button()->isChecked());
    // Stops the record before its file is read. Only the fixed words of the header are compared,
    // as the text after them depends on the run.
    button()->click();
    QFile record(path("t.log"));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        QString::fromUtf8(record.readAll()).startsWith(QStringLiteral("==== Запись начата ")));
    expectOffered({path("t.log"), RecordFormat::TextWithTimes});
}

// The forms are offered by their names alone, and the one chosen is the record's.
TEST_F(RecordControlTest, TheDialogOffersEachFormByItsNameAlone)
{
    makeWindow();
    button()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog() && dialog()->isVisible(); }, 5000));
    // This is the object name Qt gives the filter box in its own file dialog. A native dialog has
    // no such child, and the next check would end the test.
    auto* forms = dialog()->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(forms, nullptr);
    const RecordFormat order[] = {RecordFormat::Text, RecordFormat::TextWithTimes,
                                  RecordFormat::Raw};
    ASSERT_EQ(forms->count(), 3);
    // Goes down through Raw, TextWithTimes and Text, so that Text is checked after two other forms
    // were chosen and cannot pass merely because it was the choice from the start.
    for (int i = 2; i >= 0; --i) {
        EXPECT_EQ(forms->itemText(i), recordmessages::formName(order[i]));
        forms->setCurrentIndex(i);
        // Qt emits activated() for a user's choice and not for setCurrentIndex(), so the signal is
        // sent by hand to make the dialog take the new form.
        emit forms->activated(i);
        EXPECT_EQ(dialog()->target().format, order[i]) << forms->itemText(i).toStdString();
    }
    dialog()->reject();
}

TEST_F(RecordControlTest, ACancelledDialogStartsNothingAndTheFirstOfferIsNamedByTheTime)
{
    makeWindow();
    button()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog() && dialog()->isVisible(); }, 5000));
    // Only the shape can be matched, as the time differs from run to run: eight digits, a dash and
    // four digits, as in quellon-20250101-1200.log. The leading slash ties the pattern to the
    // whole file name.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/quellon-\\d{8}-\\d{4}\\.log$"))
                    .match(dialog()->target().path)
                    .hasMatch())
        << dialog()->target().path.toStdString();
    dialog()->reject();
    QApplication::processEvents();
    EXPECT_FALSE(button()->isChecked());
    EXPECT_TRUE(panel()->text().isEmpty());
}

// The next run's first offer is in the folder and form chosen last, with a name of its time.
TEST_F(RecordControlTest, TheNextRunOffersTheFolderAndFormChosenLast)
{
    makeWindow();
    // The folder has to exist beforehand, because a record into a missing one does not start.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("logs")));
    startFromToolBar(path("logs/r.bin"), RecordFormat::Raw);
    button()->click();
    // The first window is gone before the second is built, so the second can know the folder and
    // form only from what was kept outside the window.
    window_.reset();
    makeWindow();
    button()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog() && dialog()->isVisible(); }, 5000));
    const RecordTarget offered = dialog()->target();
    dialog()->reject();
    EXPECT_EQ(QFileInfo(offered.path).absolutePath(), path("logs"));
    EXPECT_TRUE(QFileInfo(offered.path).fileName().startsWith(QStringLiteral("quellon-")));
    EXPECT_EQ(offered.format, RecordFormat::Raw);
    // Puts back the form and clears the folder, which would otherwise lead later tests to Raw and
    // to a temporary folder that no longer exists.
    Settings settings;
    settings.setRecordFormat(RecordFormat::Text);
    settings.setRecordFolder({});
}

// At the window's size at start, beside the longest common state, the panel names the form and
// the whole of a name as the dialogs suggest it; folders go first, and the window keeps its width.
TEST_F(RecordControlTest, ThePanelShowsTheFormAndTheWholeNameAndCutsFoldersFirst)
{
    makeWindow();
    const int width = window_->width();
    const QString name = QStringLiteral("quellon-20250101-1200.log");
    QDir(dir_.path()).mkpath(QStringLiteral("a/b/c"));
    const QString deep = dir_.filePath(QStringLiteral("a/b/c/") + name);
    startFromToolBar(deep, RecordFormat::Text);
    ASSERT_TRUE(button()->isChecked());
    // At the starting width the path may lose folders from the panel, but the name must survive to
    // its last character.
    EXPECT_TRUE(panel()->text().endsWith(name))
        << panel()->text().toStdString() << " in " << panel()->contentsRect().width() << " px";
    EXPECT_TRUE(panel()->text().contains(QStringLiteral("текст"))) << panel()->text().toStdString();

    // The window holds its place and size for its first seconds on the screen.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            window_->resize(1000, window_->height());
            QApplication::processEvents();
            return window_->width() == 1000;
        },
        10000))
        << "the window kept its width " << window_->width();
    // At 1000 pixels nothing has to be cut, so the shown text is the label followed by the whole
    // path.
    EXPECT_EQ(panel()->text(), QStringLiteral("Запись, текст: ") + deep);
    // One resize is enough here, as the wait above has already outlasted the time in which the
    // window holds its size.
    window_->resize(width, window_->height());
    QApplication::processEvents();
    EXPECT_TRUE(panel()->text().endsWith(name));

    // 104 characters are too many for the panel even without folders. In UTF-8 they take 204
    // bytes, which still fits the usual limit of 255 for a file name.
    const QString longName = QString(100, u'я') + QStringLiteral(".log");
    button()->click(); // stops the record
    startFromToolBar(dir_.filePath(longName), RecordFormat::Text);
    ASSERT_TRUE(button()->isChecked());
    EXPECT_EQ(panel()->fullText(), QStringLiteral("Запись, текст: ") + dir_.filePath(longName));
    // Once the folders are gone, the leading "Запись, " is dropped too, and only then is the name
    // cut at its end, so the form stays readable.
    EXPECT_TRUE(panel()->text().startsWith(QStringLiteral("текст: яяя")));
    EXPECT_TRUE(panel()->text().endsWith(u'…')) << panel()->text().toStdString();
    // A long text must be shortened to the panel's room and not push the window wider.
    EXPECT_EQ(window_->width(), width);
}

// A record that cannot start, and one that a write error stops: the message bar says what
// happened and where, stays until closed, and offers another file.
TEST_F(RecordControlTest, AFailedRecordIsShownInTheMessageBarUntilClosed)
{
    makeWindow({path("missing/r.log"), RecordFormat::Raw});
    EXPECT_FALSE(button()->isChecked());
    EXPECT_EQ(panel()->fullText(), QStringLiteral("Запись не начата: путь не найден"));
    ASSERT_TRUE(bar()->isVisible());
    EXPECT_EQ(bar()->level(), MessageBar::Level::Error);
    // The bar adds the path on a second line, while the panel has room for the reason alone.
    EXPECT_EQ(bar()->text(),
              QStringLiteral("Запись не начата: путь не найден\n") + path("missing/r.log"));
    QTest::qWait(500);
    EXPECT_TRUE(bar()->isVisible()) << "went away by itself";

    // Another file: the dialog offers the one that failed, with its form, for correction.
    barButton("messageAction")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog() && dialog()->isVisible(); }, 5000));
    EXPECT_EQ(dialog()->target().path, path("missing/r.log"));
    EXPECT_EQ(dialog()->target().format, RecordFormat::Raw);
    // Only the file is replaced. The offered form stays as it was, and the folder of the new path
    // exists, so this record can start.
    dialog()->selectFile(path("r.log"));
    static_cast<QDialog*>(dialog())->accept();
    QApplication::processEvents();
    ASSERT_TRUE(button()->isChecked());
    EXPECT_FALSE(bar()->isVisible()) << "a running record leaves the old failure shown";

    // No device bytes arrive, so the recorder has to notice the deleted file without any being
    // written.
    ASSERT_TRUE(QFile::remove(path("r.log")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar()->isVisible(); }, 5000));
    EXPECT_FALSE(button()->isChecked());
    EXPECT_EQ(panel()->fullText(), QStringLiteral("Запись прервана: файл удалён"));
    // The time of the break is matched by its shape. The path is escaped because its dots would
    // otherwise match any character, and the anchors leave no room for further text.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Запись прервана в \\d\\d:\\d\\d:\\d\\d: файл "
                                                  "удалён\n") +
                                   QRegularExpression::escape(path("r.log")) + u'$')
                    .match(bar()->text())
                    .hasMatch())
        << bar()->text().toStdString();
    barButton("messageClose")->click();
    EXPECT_FALSE(bar()->isVisible());
    EXPECT_TRUE(panel()->text().isEmpty()) << "the failure stayed when its bar was closed";
    EXPECT_TRUE(panel()->toolTip().isEmpty());
}

// Read and closed, a record that never started leaves the status bar with its bar.
TEST_F(RecordControlTest, ARecordThatNeverStartedLeavesThePanelWithItsBar)
{
    makeWindow({path("missing/r.log"), RecordFormat::Text});
    ASSERT_TRUE(bar()->isVisible());
    EXPECT_EQ(panel()->fullText(), QStringLiteral("Запись не начата: путь не найден"));
    barButton("messageClose")->click();
    EXPECT_TRUE(panel()->text().isEmpty());
    EXPECT_TRUE(panel()->toolTip().isEmpty());
}

// A record the user stops says so for a few seconds in the panel's place; one that another
// takes the place of says nothing, and the panel shows the new one.
TEST_F(RecordControlTest, AStoppedRecordSaysSoInTheStatusBarForAWhile)
{
    makeWindow({path("first.log"), RecordFormat::Text});
    auto* note = window_->findChild<QLabel*>(QStringLiteral("statusNote"));
    ASSERT_NE(note, nullptr);
    // Stops the record that was running from the start. The note then names the file without its
    // folder.
    button()->click();
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), QStringLiteral("Запись остановлена: first.log"));
    EXPECT_FALSE(panel()->isVisible());
    // The note has to go by itself within ten seconds and give its place back to the panel, which
    // is empty by then.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !note->isVisible(); }, 10'000)) << "stays for good";
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_TRUE(panel()->text().isEmpty());

    startFromToolBar(path("second.log"), RecordFormat::Text);
    // The warning about lost bytes brings up a bar whose button offers another file while the
    // record still runs. The toggle could not be used for this, as it would stop the record first.
    emit window_->recorder().lostBytes(1);
    barButton("messageAction")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog() && dialog()->isVisible(); }, 5000));
    dialog()->selectFile(path("third.log"));
    static_cast<QDialog*>(dialog())->accept();
    QApplication::processEvents();
    // The second record ended because the third replaced it, so no note about a stop may cover the
    // panel.
    EXPECT_FALSE(note->isVisible()) << note->text().toStdString();
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_EQ(panel()->fullText(), QStringLiteral("Запись, текст: ") + path("third.log"));
}

// Drops are counted by the recorder; the window shows the count and warns once per record.
TEST_F(RecordControlTest, LostBytesAreCountedInThePanelAndWarnedOfOnce)
{
    makeWindow({path("r.log"), RecordFormat::Text});
    Recorder& recorder = window_->recorder();
    emit recorder.lostBytes(1234);
    // The count is grouped by thousands with a no-break space, so 1234 reads as "1 234".
    EXPECT_TRUE(panel()->fullText().endsWith(QStringLiteral(", потеряно 1\u00A0234 байт")));
    ASSERT_TRUE(bar()->isVisible());
    EXPECT_EQ(bar()->level(), MessageBar::Level::Warning);
    EXPECT_TRUE(bar()->text().endsWith(path("r.log")));
    barButton("messageClose")->click();
    // The signal carries the record's total and not an increase: after 1234 and then 5678 the
    // panel shows 5 678, not the sum 6 912.
    emit recorder.lostBytes(5678);
    EXPECT_TRUE(panel()->fullText().endsWith(QStringLiteral(", потеряно 5\u00A0678 байт")));
    EXPECT_FALSE(bar()->isVisible()) << "warned again within one record";
}

} // namespace
