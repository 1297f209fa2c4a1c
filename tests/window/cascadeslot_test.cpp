#include "window/cascadeslot.h"

#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace
{

// Terminals that start while others run take the lowest numbers free; a number comes free when
// its terminal ends, also when it crashed and left its lock file behind.
TEST(CascadeSlotTest, EachTerminalTakesTheLowestNumberNoRunningTerminalHolds)
{
    QTemporaryDir runtime;
    const QString folder = runtime.filePath(QStringLiteral("quellon-debug-terminal/xcb-:0"));
    auto first = std::make_unique<CascadeSlot>(folder);
    auto second = std::make_unique<CascadeSlot>(folder);
    const CascadeSlot third(folder);
    EXPECT_EQ(first->number(), 0);
    EXPECT_EQ(second->number(), 1);
    EXPECT_EQ(third.number(), 2);
    second.reset();
    EXPECT_EQ(CascadeSlot(folder).number(), 1);

    // What a terminal that was killed leaves: the lock of a process that is gone.
    first.reset();
    QFile left(folder + QStringLiteral("/window-0.lock"));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write("2147483646\nquellon-debug-terminal\n" + QSysInfo::machineHostName().toUtf8() +
               '\n');
    left.close();
    EXPECT_EQ(CascadeSlot(folder).number(), 0);
}

TEST(CascadeSlotTest, WithoutAFolderForItsLocksATerminalTakesTheFirstNumber)
{
    QTemporaryDir runtime;
    QFile file(runtime.filePath(QStringLiteral("a file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    for (const QString& folder : {QString(), runtime.filePath(QStringLiteral("a file/below"))}) {
        const CascadeSlot held(folder);
        EXPECT_EQ(CascadeSlot(folder).number(), 0) << folder.toStdString();
    }
}

// The folder is the user's runtime folder's, one for each display: terminals on another display
// are not in the way; with no runtime folder there is none.
TEST(CascadeSlotTest, EachDisplayHasItsFolderInTheRuntimeFolder)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("XDG_RUNTIME_DIR", "/run/user/1000");
    qputenv("DISPLAY", ":31");
    const QString onThirtyOne = CascadeSlot::displayFolder();
    qputenv("DISPLAY", ":32");
    const QString onThirtyTwo = CascadeSlot::displayFolder();
    qunsetenv("XDG_RUNTIME_DIR");
    const QString without = CascadeSlot::displayFolder();
    qputenv("XDG_RUNTIME_DIR", runtime);
    qputenv("DISPLAY", display);
    EXPECT_TRUE(onThirtyOne.startsWith(QStringLiteral("/run/user/1000/quellon-debug-terminal/")))
        << onThirtyOne.toStdString();
    EXPECT_NE(onThirtyOne, onThirtyTwo);
    EXPECT_TRUE(without.isEmpty());
}

} // namespace
