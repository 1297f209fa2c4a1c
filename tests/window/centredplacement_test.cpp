#include "window/centredplacement.h"

#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

using namespace std::chrono_literals;

namespace
{
constexpr QSize kOuter(441, 399);

QRect centred(const QWidget& window)
{
    const QRect available = window.screen()->availableGeometry();
    return {available.center() - QPoint(kOuter.width() / 2, kOuter.height() / 2), kOuter};
}

// Offscreen windows have a frame of a few pixels, as a decorated window has.
QRect outer(const QWidget& window)
{
    return window.windowHandle()->frameGeometry();
}

void showCentred(QWidget& window)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_FALSE(window.windowHandle()->frameMargins().isNull()) << "no frame to hold";
    ASSERT_TRUE(QTest::qWaitFor([&] { return outer(window) == centred(window); }, 5000));
}

TEST(CentredPlacementTest, HoldsTheOuterSizeAndCentreWhileTheWindowManagerMovesAndSizesIt)
{
    QWidget window;
    new CentredPlacement(window, kOuter, 0, 60s);
    ASSERT_NO_FATAL_FAILURE(showCentred(window));
    // What a window manager may do to a new window by its own rules, more than once.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"move", [&] { window.move(0, 0); }},
        {"resize", [&] { window.resize(600, 300); }},
        {"frame moved",
         [&] {
             window.windowHandle()->setFramePosition({10, 500});
         }},
        {"both", [&] { window.setGeometry(5, 5, 200, 200); }},
    };
    for (const auto& [name, change] : changes) {
        change();
        EXPECT_TRUE(QTest::qWaitFor([&] { return outer(window) == centred(window); }, 5000))
            << name << ": outer " << outer(window).x() << "," << outer(window).y() << " "
            << outer(window).width() << "x" << outer(window).height();
    }
}

TEST(CentredPlacementTest, LeavesTheWindowWhereTheUserPutsItOnceTheHoldIsOver)
{
    QWidget window;
    new CentredPlacement(window, kOuter, 0, 50ms);
    ASSERT_NO_FATAL_FAILURE(showCentred(window));
    QTest::qWait(200);
    window.move(20, 30);
    // Longer than the watch's period, in which a hold would have moved it back.
    QTest::qWait(200);
    EXPECT_EQ(outer(window), QRect(QPoint(20, 30), kOuter));
}

// Each window of the cascade a step down and right of the one before; where the steps would leave
// the screen they start again, so no window is ever partly off it. A size larger than the screen
// is cut to it.
TEST(CentredPlacementTest, CascadesWithinTheScreenAndNeverOutgrowsIt)
{
    const int step = CentredPlacement::kCascadeStep;
    for (int cascade = 0; cascade < 20; ++cascade) {
        SCOPED_TRACE(cascade);
        QWidget window;
        new CentredPlacement(window, kOuter, cascade, 60s);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_TRUE(QTest::qWaitFor([&] { return outer(window).size() == kOuter; }, 5000));
        if (cascade < 2) {
            EXPECT_EQ(outer(window), centred(window).translated(cascade * step, cascade * step));
        }
        EXPECT_TRUE(window.screen()->availableGeometry().contains(outer(window)))
            << "off the screen";
    }
    QWidget window;
    new CentredPlacement(window, {5000, 4000}, 0, 60s);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return outer(window) == window.screen()->availableGeometry(); }, 5000));
}

} // namespace
