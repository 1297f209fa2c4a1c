/*
 * Drives the record feature through the widgets a user touches: the toolbar toggle, the file
 * dialog and the status panel of a real main window shown offscreen. Each test first builds the
 * window with makeWindow(), since window_ is null until then and the lookups go through it. From
 * there a click opens the dialog, the dialog's answer starts or cancels the record, and the
 * toggle's checked state and the panel's text show the outcome. The files lie in a temporary
 * directory, and no device is plugged into the fake USB, so nothing arrives to be recorded.
 */
#include "device/usbconnection.h"
#include "tests/fakes/countingtone.h"
#include "tests/fakes/fakeusbapi.h"
#include "window/mainwindow.h"
#include "window/recorddialog.h"
#include "window/recordpanel.h"

#include <QFile>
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
    // The default record is an empty target, which starts nothing; a filled one stands for the
    // command line's. A failed ASSERT here leaves just this helper, and the test goes on.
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
    // Null while the window has no such child, so the waits check the pointer before asking
    // isVisible().
    RecordDialog* dialog() const
    {
        return window_->findChild<RecordDialog*>(QStringLiteral("recordDialog"));
    }

    // Clicks the toggle and answers its dialog with path and format, or cancels it.
    void startFromToolBar(const QString& path, RecordFormat format)
    {
        button()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog() && dialog()->isVisible(); }, 5000));
        EXPECT_FALSE(button()->isChecked()) << "on before a file was chosen";
        // These must match the dialog's filters letter for letter, because the chosen filter is
        // what tells the dialog the format.
        const std::map<RecordFormat, QString> filters{
            {RecordFormat::Text, QStringLiteral("Текст, как в логе (*)")},
            {RecordFormat::TextWithTimes, QStringLiteral("Текст со временем строк (*)")},
            {RecordFormat::Raw, QStringLiteral("Байты устройства без изменений (*)")}};
        ASSERT_TRUE(dialog()->nameFilters().contains(filters.at(format)));
        dialog()->selectNameFilter(filters.at(format));
        dialog()->selectFile(path);
        // An empty path stands for the user cancelling.
        if (path.isEmpty())
            dialog()->reject();
        else
            static_cast<QDialog*>(dialog())->accept(); // the file dialog hides its accept()
        QApplication::processEvents();
    }

    // Clicks the toggle, with no record running, and expects the dialog to offer target.
    void expectOffered(const RecordTarget& target)
    {
        button()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog() && dialog()->isVisible(); }, 5000));
        EXPECT_EQ(dialog()->target().path, target.path);
        EXPECT_EQ(dialog()->target().format, target.format);
        dialog()->reject();
    }

    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    // Members are destroyed in reverse order: the window goes first, then the connection it refers
    // to, then the fakes the connection refers to.
    QTemporaryDir dir_;
    FakeUsbApi api_;
    CountingTone tone_;
    UsbConnection connection_{api_, tone_};
    std::unique_ptr<MainWindow> window_;
};

TEST_F(RecordControlTest, TheToggleAsksForAFileAndThePanelNamesItUntilStopped)
{
    makeWindow();
    EXPECT_FALSE(button()->icon().isNull());
    EXPECT_FALSE(button()->isChecked());

    // The file already has contents, so a record that truncated on opening would show up below.
    QFile existing(path("r.bin"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("kept");
    existing.close();
    startFromToolBar(path("r.bin"), RecordFormat::Raw);
    EXPECT_TRUE(button()->isChecked());
    EXPECT_EQ(panel()->text(), QStringLiteral("Запись: r.bin"));
    EXPECT_EQ(panel()->toolTip(), path("r.bin"));

    button()->click();
    EXPECT_FALSE(button()->isChecked());
    EXPECT_TRUE(panel()->text().isEmpty());
    EXPECT_TRUE(panel()->toolTip().isEmpty());
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "kept") << "the dialog's file was truncated";

    // The last target is offered again even though its record has been stopped.
    expectOffered({path("r.bin"), RecordFormat::Raw});
}

TEST_F(RecordControlTest, ARecordFromTheCommandLineShowsAsRunningAndIsOfferedAgain)
{
    makeWindow({path("cli.bin"), RecordFormat::Raw});
    EXPECT_TRUE(button()->isChecked());
    EXPECT_EQ(panel()->fullText(), QStringLiteral("Запись: cli.bin"));

    // The record has to be stopped first: with one running, this click ends it and opens no
    // dialog, so expectOffered() would time out.
    button()->click();
    expectOffered({path("cli.bin"), RecordFormat::Raw});
}

TEST_F(RecordControlTest, TheFormWithTimesStartsWithItsHeaderAndIsOfferedAgain)
{
    makeWindow();
    startFromToolBar(path("t.log"), RecordFormat::TextWithTimes);
    EXPECT_TRUE(button()->isChecked());
    button()->click();
    // Read after the stop, when the header must already be in the file though no data came.
    QFile record(path("t.log"));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        QString::fromUtf8(record.readAll()).startsWith(QStringLiteral("==== Запись начата ")));
    expectOffered({path("t.log"), RecordFormat::TextWithTimes});
}

TEST_F(RecordControlTest, ACancelledDialogStartsNothing)
{
    makeWindow();
    startFromToolBar(QString(), RecordFormat::Text);
    EXPECT_FALSE(button()->isChecked());
    EXPECT_TRUE(panel()->text().isEmpty());
}

TEST_F(RecordControlTest, ARecordThatCannotStartOrThatFailsSaysSoInThePanel)
{
    // The directory "missing" is never created, so the file cannot be opened.
    makeWindow({path("missing/r.log"), RecordFormat::Text});
    EXPECT_EQ(panel()->fullText(), QStringLiteral("Запись не начата: нет такой папки"));
    EXPECT_FALSE(button()->isChecked());

    startFromToolBar(path("r.log"), RecordFormat::Text);
    ASSERT_TRUE(button()->isChecked());
    // The record has to notice the loss by itself, hence the wait of up to 5 seconds for the
    // toggle to go off.
    ASSERT_TRUE(QFile::remove(path("r.log")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !button()->isChecked(); }, 5000));
    EXPECT_EQ(panel()->fullText(), QStringLiteral("Запись прервана: файл удалён"));
    // The tooltip adds the full path on a second line, as the message does not name the file.
    EXPECT_EQ(panel()->toolTip(), panel()->fullText() + u'\n' + path("r.log"));
}

TEST_F(RecordControlTest, ALongNameIsElidedAndTheWindowKeepsItsWidth)
{
    makeWindow();
    const int width = window_->width();
    // 104 characters, which is 204 bytes in UTF-8 and so within the usual 255-byte limit for a
    // file name.
    const QString name = QString(100, u'я') + QStringLiteral(".log");
    startFromToolBar(dir_.filePath(name), RecordFormat::Text);
    ASSERT_TRUE(button()->isChecked());
    EXPECT_EQ(panel()->fullText(), QStringLiteral("Запись: ") + name);
    // text() is what fits on screen, with the ellipsis; fullText() above still holds the whole
    // name.
    EXPECT_TRUE(panel()->text().contains(u'…')) << panel()->text().toStdString();
    EXPECT_EQ(window_->width(), width);
}

} // namespace
