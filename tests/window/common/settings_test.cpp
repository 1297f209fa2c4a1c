#include "window/common/settings.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <tuple>

using namespace std::chrono_literals;

namespace
{

class SettingsTest : public testing::Test
{
protected:
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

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
    Settings next;
    EXPECT_TRUE(next.lineTimesShown());
    EXPECT_TRUE(next.lineTimeDeltas());
    next.setLineTimesShown(false);
    next.setLineTimeDeltas(false);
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

TEST_F(SettingsTest, AFileThatCannotBeReadOrWrittenIsIgnoredWithOneLine)
{
    // A folder where the file should be cannot be read, and nothing can be made under a file.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder.conf")));
    QFile plain(path("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    for (const char* name : {"folder.conf", "plain/c.conf"}) {
        testing::internal::CaptureStderr();
        Settings settings(path(name));
        settings.setLinePause(40ms);
        settings.setBytePause(2ms);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find(path(name).toStdString()), std::string::npos) << said;
        // The run goes on with what was set.
        EXPECT_EQ(settings.linePause(), 40ms);
    }
}

} // namespace
