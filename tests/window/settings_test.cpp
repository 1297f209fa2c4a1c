#include "window/settings.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <algorithm>
#include <gtest/gtest.h>

namespace
{

QString settingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/quellon-debug-terminal/quellon-debug-terminal.conf");
}

TEST(SettingsTest, WhatIsSetIsThereForTheNextRunInTheUsersConfigFolder)
{
    {
        Settings settings;
        EXPECT_FALSE(settings.lineTimesShown());
        EXPECT_FALSE(settings.lineTimeDeltas());
        settings.setLineTimesShown(true);
        settings.setLineTimeDeltas(true);
    }
    EXPECT_TRUE(QFile::exists(settingsFile()));
    Settings next;
    EXPECT_TRUE(next.lineTimesShown());
    EXPECT_TRUE(next.lineTimeDeltas());
    next.setLineTimesShown(false);
    next.setLineTimeDeltas(false);
    EXPECT_FALSE(Settings().lineTimesShown());
}

// A settings file that cannot be read or written leaves the defaults, said once on stderr.
TEST(SettingsTest, AFileThatCannotBeReadOrWrittenIsIgnoredWithOneLine)
{
    QFile::remove(settingsFile());
    // A folder in the file's place: no file can be read or written there, not even by root.
    ASSERT_TRUE(QDir().mkpath(settingsFile()));
    testing::internal::CaptureStderr();
    {
        Settings settings;
        EXPECT_FALSE(settings.lineTimesShown());
        settings.setLineTimesShown(true);
        settings.setLineTimeDeltas(true);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    QDir(settingsFile()).removeRecursively();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("quellon-debug-terminal.conf"), std::string::npos) << said;
    Settings().setLineTimesShown(false); // Qt keeps what was set for the process, file or not
    Settings().setLineTimeDeltas(false);
}

} // namespace
