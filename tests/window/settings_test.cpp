/*
 * Runs Settings against real files in a temporary folder: pauses must pass from one object to the
 * next through the file, unusable values must be read as usable ones, and an unusable path must
 * cost one line on stderr while the values set still hold.
 */
#include "window/settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace
{

class SettingsTest : public testing::Test
{
protected:
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    // Each test gets a new fixture and so an empty folder, deleted with it.
    QTemporaryDir dir_;
};

TEST_F(SettingsTest, PausesAreNoneAtFirstAndKeptForTheNextRun)
{
    {
        // The inner scope destroys first before next opens the same file, as between two runs.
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

TEST_F(SettingsTest, ValuesEditedOutOfRangeAreReadAsTheNearestSensibleOne)
{
    QFile file(path("b.conf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[send]\nlinePauseMs=99999999\nbytePauseMs=-5\n");
    file.close();
    Settings settings(path("b.conf"));
    EXPECT_EQ(settings.linePause(), Settings::kMaxLinePause);
    EXPECT_EQ(settings.bytePause(), 0ms);

    // WriteOnly truncates, so only the new text remains; a word in place of a number reads as
    // zero.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[send]\nlinePauseMs=soon\n");
    file.close();
    EXPECT_EQ(Settings(path("b.conf")).linePause(), 0ms);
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
        // One newline covers the constructor and both setters together, so later failures must
        // stay silent.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find(path(name).toStdString()), std::string::npos) << said;
        // The run goes on with what was set.
        EXPECT_EQ(settings.linePause(), 40ms);
    }
}

} // namespace
