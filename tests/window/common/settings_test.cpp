#include "tests/fakes/waituntil.h"
#include "window/common/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>

using namespace std::chrono_literals;

namespace
{

class SettingsTest : public testing::Test
{
protected:
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    static QByteArray read(const QString& file)
    {
        QFile opened(file);
        return opened.open(QIODevice::ReadOnly) ? opened.readAll() : QByteArray();
    }

    static std::string stderrOf(const std::function<void()>& run)
    {
        testing::internal::CaptureStderr();
        run();
        return testing::internal::GetCapturedStderr();
    }

    // Whether run ended within a bound. Where it waits on the FIFO at fifo instead, a writer
    // that comes and goes lets it go on, so that the test fails instead of hanging.
    static bool endsWithin(const QString& fifo, const std::function<void()>& run)
    {
        std::promise<void> done;
        std::future<void> ended = done.get_future();
        std::thread running([&] {
            run();
            done.set_value();
        });
        const bool inTime = ended.wait_for(5s) == std::future_status::ready;
        while (ended.wait_for(10ms) != std::future_status::ready) {
            const int writer =
                ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0)
                ::close(writer);
            const int reader =
                ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (reader >= 0)
                ::close(reader);
        }
        running.join();
        return inTime;
    }

    QTemporaryDir dir_;
};

TEST_F(SettingsTest, PausesAreNoneAtFirstAndKeptForTheNextRun)
{
    {
        Settings first(path("a.conf"));
        EXPECT_EQ(first.linePause(), 0ms);
        EXPECT_EQ(first.bytePause(), 0ms);
        first.setLinePause(250ms);
        first.setBytePause(3ms);
    }
    Settings next(path("a.conf"));
    EXPECT_EQ(next.linePause(), 250ms);
    EXPECT_EQ(next.bytePause(), 3ms);
}

// The settings the program opens are the user's own file, where the time column's choice is kept.
TEST_F(SettingsTest, LineTimesAreOffAtFirstAndKeptInTheUsersConfigFolder)
{
    const QString file = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/quellon-debug-terminal/quellon-debug-terminal.conf");
    {
        Settings first;
        EXPECT_FALSE(first.lineTimesShown());
        EXPECT_FALSE(first.lineTimeDeltas());
        first.setLineTimesShown(true);
        first.setLineTimeDeltas(true);
    }
    EXPECT_TRUE(QFile::exists(file));
    {
        Settings next;
        EXPECT_TRUE(next.lineTimesShown());
        EXPECT_TRUE(next.lineTimeDeltas());
        next.setLineTimesShown(false);
        next.setLineTimeDeltas(false);
    }
    EXPECT_FALSE(Settings().lineTimesShown());
}

TEST_F(SettingsTest, ValuesEditedOutOfRangeAreReadAsTheNearestSensibleOne)
{
    QFile file(path("b.conf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[send]\nlinePauseMs=99999999\nbytePauseMs=-5\n");
    file.close();
    Settings settings(path("b.conf"));
    EXPECT_EQ(settings.linePause(), Settings::kMaxLinePause);
    EXPECT_EQ(settings.bytePause(), 0ms);

    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[send]\nlinePauseMs=soon\n");
    file.close();
    EXPECT_EQ(Settings(path("b.conf")).linePause(), 0ms);
}

// The log's look, the find bar's case switch and the record dialog's choice, in the user's
// file (a temporary XDG_CONFIG_HOME here); the standard look where nothing is kept yet.
TEST_F(SettingsTest, LookFindCaseAndRecordChoiceAreKeptForTheNextRun)
{
    const Settings fresh(path("fresh.conf"));
    EXPECT_EQ(fresh.fontSize(), 8);
    EXPECT_TRUE(fresh.coloursShown());
    EXPECT_FALSE(fresh.findMatchesCase());
    EXPECT_EQ(fresh.recordFolder(), QString());
    EXPECT_EQ(fresh.recordFormat(), RecordFormat::Text);
    {
        Settings first;
        first.setFontSize(14);
        first.setColoursShown(false);
        first.setFindMatchesCase(true);
        first.setRecordFolder(dir_.path());
        first.setRecordFormat(RecordFormat::Raw);
    }
    Settings next;
    EXPECT_EQ(next.fontSize(), 14);
    EXPECT_FALSE(next.coloursShown());
    EXPECT_TRUE(next.findMatchesCase());
    EXPECT_EQ(next.recordFolder(), dir_.path());
    EXPECT_EQ(next.recordFormat(), RecordFormat::Raw);
    next.setFontSize(8);
    next.setColoursShown(true);
    next.setFindMatchesCase(false);
    next.setRecordFormat(RecordFormat::Text);
}

// The characters beside hex rows: off at first, then as last chosen.
TEST_F(SettingsTest, HexCharactersAreOffAtFirstAndKeptForTheNextRun)
{
    EXPECT_FALSE(Settings(path("hex.conf")).hexCharsShown());
    for (const bool shown : {true, false}) {
        Settings(path("hex.conf")).setHexCharsShown(shown);
        EXPECT_EQ(Settings(path("hex.conf")).hexCharsShown(), shown);
    }
}

// Terminal keys: off at first, then as last chosen, under log/terminalKeys in the file.
TEST_F(SettingsTest, TerminalKeysAreOffAtFirstAndKeptForTheNextRun)
{
    EXPECT_FALSE(Settings(path("keys.conf")).terminalKeys());
    Settings(path("keys.conf")).setTerminalKeys(true);
    EXPECT_TRUE(Settings(path("keys.conf")).terminalKeys());
    QFile file(path("keys.conf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("[log]\nterminalKeys=true")) << "the key the file keeps";
    file.close();
    Settings(path("keys.conf")).setTerminalKeys(false);
    EXPECT_FALSE(Settings(path("keys.conf")).terminalKeys());
}

TEST_F(SettingsTest, AFontSizeOrFormEditedOutOfRangeIsReadAsTheNearestSensibleOne)
{
    QFile file(path("d.conf"));
    for (const auto& [text, points, format] :
         {std::tuple("[log]\nfontSize=200\n[record]\nformat=textWithTimes\n", 32,
                     RecordFormat::TextWithTimes),
          std::tuple("[log]\nfontSize=1\n[record]\nformat=9\n", 6, RecordFormat::Text),
          std::tuple("[log]\nfontSize=big\n", 8, RecordFormat::Text)}) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        const Settings settings(path("d.conf"));
        EXPECT_EQ(settings.fontSize(), points) << text;
        EXPECT_EQ(settings.recordFormat(), format) << text;
    }
}

// A file that cannot be read is not written over either; the run goes on with what was set.
TEST_F(SettingsTest, AFileThatCannotBeReadOrWrittenIsIgnoredWithOneLine)
{
    QFile plain(path("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Nothing can be made under a file, nor in /proc.
    for (const auto& [file, trouble] :
         {std::pair(path("plain/c.conf"), "cannot be read"),
          std::pair(QStringLiteral("/proc/quellon-settings/c.conf"), "cannot be written")}) {
        const std::string said = stderrOf([&] {
            Settings settings(file);
            settings.setLinePause(40ms);
            settings.setBytePause(2ms);
            EXPECT_EQ(settings.linePause(), 40ms);
        });
        EXPECT_EQ(said, "quellon-debug-terminal: the settings file '" + file.toStdString() + "' " +
                            trouble + "; ignored\n");
    }
}

// Only a size with room in it is kept: a value edited into anything else counts as none.
TEST_F(SettingsTest, TheWindowSizeIsKeptWhereItIsASize)
{
    {
        Settings first(path("w.conf"));
        EXPECT_FALSE(first.windowSize().isValid());
        first.setWindowSize({800, 500});
    }
    EXPECT_EQ(Settings(path("w.conf")).windowSize(), QSize(800, 500));
    for (const char* value : {"big", "@Size(0 500)", "@Size(-800 500)", "800x500"}) {
        QFile file(path("edited.conf"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[window]\nsize=") + value + '\n');
        file.close();
        EXPECT_FALSE(Settings(path("edited.conf")).windowSize().isValid()) << value;
    }
}

// A FIFO would keep the terminal from ever opening its window, waiting for a writer; a folder
// cannot be a file. Neither is opened as the file or written to.
TEST_F(SettingsTest, SomethingElseAtThePathIsNeitherReadNorWrittenAndSaidOnce)
{
    ASSERT_EQ(mkfifo(QFile::encodeName(path("fifo.conf")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder.conf")));
    for (const char* name : {"fifo.conf", "folder.conf"}) {
        const std::string said = stderrOf([&] {
            const bool ended = endsWithin(path(name), [&] {
                Settings settings(path(name));
                EXPECT_EQ(settings.fontSize(), 8);
                settings.setFontSize(12);
                EXPECT_EQ(settings.fontSize(), 12);
            });
            EXPECT_TRUE(ended) << name << ": the settings waited on it";
        });
        EXPECT_EQ(said, "quellon-debug-terminal: the settings file '" + path(name).toStdString() +
                            "' is not a regular file; ignored\n");
    }
    EXPECT_TRUE(QFileInfo(path("folder.conf")).isDir());
}

// Put there while the terminal runs: its changes are not written into it, and its end does not
// wait on it.
TEST_F(SettingsTest, AFifoPutAtThePathLaterIsNotWrittenTo)
{
    const QByteArray file = QFile::encodeName(path("e.conf"));
    const std::string said = stderrOf([&] {
        const bool ended = endsWithin(path("e.conf"), [&] {
            Settings settings(path("e.conf"), 10ms);
            settings.setFontSize(12);
            ASSERT_TRUE(
                waitUntil([&] { return read(path("e.conf")).contains("fontSize=12"); }, 5s));
            ASSERT_EQ(unlink(file.constData()), 0);
            ASSERT_EQ(mkfifo(file.constData(), 0600), 0);
            settings.setFontSize(14);
        });
        EXPECT_TRUE(ended) << "the settings waited on the FIFO";
    });
    EXPECT_EQ(said, "quellon-debug-terminal: the settings file '" + path("e.conf").toStdString() +
                        "' is not a regular file; ignored\n");
}

// Every change waits for the last one before a write, so that a burst of them, each of which
// would rewrite the whole file, costs one; what still waits is written at the end.
TEST_F(SettingsTest, ChangesGoOutInOneWriteAfterTheLastAndAtTheEnd)
{
    {
        Settings settings(path("f.conf"), 1h);
        settings.setFontSize(12);
        settings.setColoursShown(false);
        settings.setRecordFolder(dir_.path());
        EXPECT_FALSE(QFile::exists(path("f.conf"))) << "written before the delay";
    }
    EXPECT_EQ(Settings(path("f.conf")).fontSize(), 12);
    {
        Settings settings(path("f.conf"), 20ms);
        settings.setFontSize(16);
        settings.setFindMatchesCase(true);
        EXPECT_TRUE(waitUntil(
            [&] {
                const QByteArray text = read(path("f.conf"));
                return text.contains("fontSize=16") && text.contains("matchCase=true");
            },
            5s))
            << read(path("f.conf")).constData();
    }
    const Settings next(path("f.conf"));
    EXPECT_EQ(next.fontSize(), 16);
    EXPECT_FALSE(next.coloursShown());
    EXPECT_TRUE(next.findMatchesCase());
    EXPECT_EQ(next.recordFolder(), dir_.path());
}

// The window's end may not destroy its settings (a device that holds a reset ends the process
// first): what waits is written when asked, delay or not, and later changes still go out.
TEST_F(SettingsTest, WhatWaitsIsWrittenWhenAskedWithoutTheDelay)
{
    Settings settings(path("n.conf"), 1h);
    settings.setFontSize(12);
    settings.setWindowSize({700, 450});
    EXPECT_FALSE(QFile::exists(path("n.conf"))) << "written before the delay";
    settings.writeNow();
    const Settings read(path("n.conf"));
    EXPECT_EQ(read.fontSize(), 12);
    EXPECT_EQ(read.windowSize(), QSize(700, 450));
    settings.setFontSize(14);
    settings.writeNow();
    EXPECT_EQ(Settings(path("n.conf")).fontSize(), 14);
}

// The send line: hidden at first, then as left, with its history in the order sent; commands
// that the file's form must escape come back as they were.
TEST_F(SettingsTest, TheSendLineAndItsHistoryAreKeptForTheNextRun)
{
    const QStringList commands{QStringLiteral("AT+CFUN=1,1"), QStringLiteral("@Invalid()"),
                               QStringLiteral("say \"hi\"; \\n"), QStringLiteral(" Привет ")};
    {
        Settings first(path("send.conf"));
        EXPECT_FALSE(first.sendLineShown());
        EXPECT_TRUE(first.sendHistory().isEmpty());
        EXPECT_TRUE(first.sendLineEnding().isEmpty());
        EXPECT_FALSE(first.sendHex());
        first.setSendLineShown(true);
        first.setSendHistory(commands);
        first.setSendLineEnding(QStringLiteral("crlf"));
        first.setSendHex(true);
    }
    Settings next(path("send.conf"));
    EXPECT_TRUE(next.sendLineShown());
    EXPECT_EQ(next.sendHistory(), commands);
    EXPECT_EQ(next.sendLineEnding(), QStringLiteral("crlf"));
    EXPECT_TRUE(next.sendHex());
    for (const QStringList& few : {QStringList{QStringLiteral("one")}, QStringList{}}) {
        next.setSendHistory(few);
        next.writeNow();
        EXPECT_EQ(Settings(path("send.conf")).sendHistory(), few);
    }
}

// A history the file holds as something else is ignored with one line; the file stays as it is
// until the user changes something.
TEST_F(SettingsTest, AHistoryOfAnotherKindIsIgnoredWithOneLineAndTheFileKept)
{
    for (const char* value : {"@Size(3 4)", "@ByteArray(AT)", "@Rect(1 2 3 4)"}) {
        const QByteArray text = QByteArray("[send]\nhistory=") + value + "\nlineEnding=lf\n";
        QFile file(path("h.conf"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        const std::string said = stderrOf([&] {
            const Settings settings(path("h.conf"), 1ms);
            EXPECT_TRUE(settings.sendHistory().isEmpty()) << value;
            EXPECT_EQ(settings.sendLineEnding(), QStringLiteral("lf"));
        });
        EXPECT_EQ(said, "quellon-debug-terminal: the send history in the settings file '" +
                            path("h.conf").toStdString() + "' is not a list of texts; ignored\n");
        EXPECT_EQ(read(path("h.conf")), text);
    }
    Settings(path("h.conf")).setSendHistory({QStringLiteral("AT")});
    EXPECT_EQ(Settings(path("h.conf")).sendHistory(), QStringList{QStringLiteral("AT")});
}

} // namespace
