#include "terminal/statustexts.h"
#include "tests/e2e/programtest.h"
#include "tests/e2e/terminalprocess.h"

#include <QLabel>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <utility>

using namespace std::chrono_literals;
using quellon::kPollTimeoutMs;

namespace
{
using namespace programtest;

// Asserted generously, so that a loaded machine cannot fail it; the figure is printed.
constexpr auto kCloseBound = 3s;

// The whole program as its own process, closed while the device keeps a call from returning.
class ProgramProcessTest : public ProgramTest
{
protected:
    // The terminal runs in the other process; this one only hosts the device.
    void setUpPreloaded() override {}

    // Starts the program and waits until it polls the device, past its reset.
    void startConnected()
    {
        device_.plugIn();
        terminal_ = std::make_unique<TerminalProcess>();
        ASSERT_TRUE(waitForWire([](const std::vector<WireEvent>& events) {
            const auto reset = std::find_if(events.begin(), events.end(), isReset);
            return std::find_if(reset, events.end(), isPoll) != events.end();
        })) << terminal_->output().toStdString();
    }

    void expectClosesWithinTheBound(const char* what)
    {
        const std::chrono::milliseconds took = terminal_->terminate(10'000);
        ASSERT_GE(took.count(), 0) << "the program did not end: " << what;
        std::cout << "[ figure   ] closing " << what << ": " << took.count() << " ms\n";
        EXPECT_LT(took, kCloseBound) << what;
        EXPECT_TRUE(terminal_->endedCleanly()) << terminal_->output().toStdString();
    }

    std::unique_ptr<TerminalProcess> terminal_;
};

TEST_F(ProgramProcessTest, closingWhileTheDeviceHoldsItsResetEndsTheProgramInTime)
{
    device_.holdResets(true);
    device_.plugIn();
    terminal_ = std::make_unique<TerminalProcess>();
    ASSERT_TRUE(waitForWire([](const auto& events) { return countOf(events, isReset) == 1; }));
    expectClosesWithinTheBound("with the reset held");
}

TEST_F(ProgramProcessTest, closingWhileATransferNeverEndsEndsTheProgramInTime)
{
    startConnected();
    device_.setTransfersNeverEnd(true);
    // The terminal is stuck once the wire stays quiet for twice a read's time-out: a transfer
    // that could still end would have timed out and been followed by the next poll.
    std::size_t seen = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::size_t now = device_.record().events().size();
            QTest::qWait(2 * kPollTimeoutMs);
            return std::exchange(seen, now) == now;
        },
        kWaitMs));
    device_.unplug();
    expectClosesWithinTheBound("with a transfer that never ends");
    device_.setTransfersNeverEnd(false);
}

TEST_F(ProgramProcessTest, closingWhileTheDeviceStreamsEndsTheProgramInTime)
{
    startConnected();
    const std::string line = std::string(62, 's') + "\r\n";
    device_.setStreaming({line.begin(), line.end()});
    ASSERT_TRUE(waitForWire([](const auto& events) {
        return countOf(events, [](const WireEvent& e) { return e.kind == Kind::BulkIn; }) > 20;
    }));
    expectClosesWithinTheBound("while the device streams");
}

TEST_F(ProgramProcessTest, closingOnASilentDeviceDoesNotWaitForTheReadTimeOut)
{
    startConnected();
    expectClosesWithinTheBound("with a read in progress on a silent device");
}

// In one process: the window is gone at once, and the worker left in the reset ends once the
// device lets it go, without touching what the window has given up.
TEST_F(ProgramTest, closingDuringAHeldResetHidesTheWindowAtOnceAndLeavesTheWorker)
{
    device_.holdResets(true);
    device_.plugIn();
    ASSERT_TRUE(waitForStatus(statustexts::initialising()));
    const auto start = std::chrono::steady_clock::now();
    window_->close();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(window_->isVisible());
    EXPECT_LT(took, kCloseBound);
    EXPECT_FALSE(window_->deviceLinkStopped()) << "the worker cannot have ended in its reset";
    std::cout << "[ figure   ] window close with the reset held: "
              << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";

    device_.holdResets(false);
    window_.reset(); // waits for the worker, which now leaves its reset
    EXPECT_EQ(device_.record().events(Kind::Reset).size(), 1u);
}

// Two terminals on one device: the second finds it claimed by the first.
TEST_F(ProgramProcessTest, secondTerminalSaysTheDeviceIsBusyNeverResetsItAndTakesOverLater)
{
    startConnected();
    ProgramTest::setUpPreloaded(); // the second terminal, in this process
    ASSERT_TRUE(waitForStatus(statustexts::busy()));
    // While the first keeps polling, the second stays busy, unconnected, and does not reset.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            EXPECT_EQ(statusText(), statustexts::busy());
            EXPECT_FALSE(connection_.isConnected());
            return countOf(device_.record().events(), isPoll) >= 30;
        },
        kWaitMs));
    EXPECT_EQ(device_.record().events(Kind::Reset).size(), 1u);
    EXPECT_GT(device_.record().events(Kind::ClaimInterface).size(), 5u) << "retried";

    expectClosesWithinTheBound("the first of two terminals");
    ASSERT_TRUE(waitForStatus(statustexts::connected()));
    // Its own once-per-run reset, then it polls.
    ASSERT_TRUE(waitForWire([](const auto& events) { return countOf(events, isReset) == 2; }));
    ASSERT_TRUE(waitForPolls(2));
    EXPECT_EQ(statusText(), statustexts::connected());
}

// libusb cannot start where umockdev's emulated system is missing.
class UsbStartTest : public PreloadedTest
{
};

TEST_F(UsbStartTest, aFailedUsbStartIsShownWithItsReason)
{
    const QByteArray saved = qgetenv("UMOCKDEV_DIR");
    qputenv("UMOCKDEV_DIR", "/nonexistent/quellon");
    LibusbApi api;
    CountingTone tone;
    UsbConnection connection(api, tone);
    MainWindow window(connection);
    window.show();
    const auto status = [&] {
        return window.findChild<QLabel*>(QStringLiteral("statusText"))->text();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return status().startsWith("USB недоступен: "); }, kWaitMs))
        << status().toStdString();
    EXPECT_EQ(status(), statustexts::usbUnavailable(-EIO));
    window.close();
    if (saved.isNull())
        qunsetenv("UMOCKDEV_DIR");
    else
        qputenv("UMOCKDEV_DIR", saved);
}

} // namespace
