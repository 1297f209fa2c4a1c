#include "device/usbdeviceconstants.h"
#include "terminal/statustexts.h"
#include "tests/e2e/programtest.h"

#include <QCheckBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string_view>
#include <thread>

using namespace quellon;
using namespace std::chrono_literals;
using testing::ElementsAre;

namespace
{
using namespace programtest;

// Started with the device attached; it comes back slowly from its reset.
class ProgramStartTest : public ProgramTest
{
protected:
    void setUpPreloaded() override
    {
        device_.holdResets(true);
        number_ = device_.plugIn();
        ProgramTest::setUpPreloaded();
    }

    int number_ = 0;
};

TEST_F(ProgramStartTest, resetsTheDeviceOnceAndThenPollsWithTheExactRequests)
{
    EXPECT_EQ(statusAtStart_, statustexts::notConnected());
    // While the reset lasts, the window says that the device initialises.
    ASSERT_TRUE(waitForStatus(statustexts::initialising()));
    ASSERT_TRUE(waitForWire([](const auto& events) { return countOf(events, isReset) == 1; }));
    // Configured, claimed and reset, not polled (libusb releases the interface for the reset).
    EXPECT_THAT(kindsOf(device_.record().events()),
                ElementsAre(Kind::SetConfiguration, Kind::ClaimInterface, Kind::ReleaseInterface,
                            Kind::Reset));

    device_.holdResets(false);
    ASSERT_TRUE(waitForStatus(statustexts::connected()));
    // The first read finds the device silent and times out.
    ASSERT_TRUE(waitForWire([](const auto& events) { return countOf(events, isPoll) >= 2; }));
    const std::vector<WireEvent> events = device_.record().events();
    ASSERT_GE(events.size(), 9u);
    // Opened again after the reset (which libusb ends by claiming the interface again), then
    // configured and claimed anew: only then is it polled.
    EXPECT_THAT(kindsOf({events.begin(), events.begin() + 9}),
                ElementsAre(Kind::SetConfiguration, Kind::ClaimInterface, Kind::ReleaseInterface,
                            Kind::Reset, Kind::ClaimInterface, Kind::SetConfiguration,
                            Kind::ClaimInterface, Kind::Control, Kind::Cancelled));
    EXPECT_EQ(events[0].number, kConfiguration);
    EXPECT_EQ(events[1].number, kInterface);
    EXPECT_EQ(events[5].number, kConfiguration);
    EXPECT_EQ(events[6].number, kInterface);
    EXPECT_EQ(events[7].setup, kPollSetup);
    EXPECT_EQ(events[8].endpoint, kEndpointIn);
    // Its time-out: the host gives up after 200 ms (less the submit's latency on a loaded
    // machine), not at once; the upper bound only catches a read that is never given up on.
    EXPECT_GE(events[8].waited, 150ms);
    EXPECT_LT(events[8].waited, 5s);
    for (const WireEvent& event : events)
        EXPECT_EQ(event.deviceNumber, number_) << event;

    EXPECT_EQ(countOf(events, isReset), 1);
    EXPECT_EQ(statusText(), statustexts::connected());
    EXPECT_TRUE(logText().isEmpty()) << "a read that times out shows nothing";
    EXPECT_EQ(tone_.beeps(), 0);
}

TEST_F(ProgramTest, showsDeviceBytesAsTextAndAsHexAndSendsATypedKeyOnce)
{
    connectDevice();
    device_.deliver("hello \xC6\r\n");
    ASSERT_TRUE(waitForLog(QStringLiteral("hello Ж"))) << logText().toStdString();
    // A separator with the time of day opens the first block.
    const QString fill(16, u'_');
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 3) << logText().toStdString();
    EXPECT_TRUE(lines[0].startsWith(fill) && lines[0].endsWith(fill)) << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("hello Ж"));
    EXPECT_TRUE(lines[2].isEmpty());

    window_->findChild<QCheckBox*>(QStringLiteral("hexSwitch"))->click();
    device_.deliver(std::string_view("AB\0\xFF", 4));
    ASSERT_TRUE(waitForLog(QStringLiteral("41 42 00 FF "))) << logText().toStdString();
    // A hex row is a line of its own.
    EXPECT_EQ(logLines().sliced(logLines().size() - 2),
              QStringList({QStringLiteral("41 42 00 FF "), QString()}))
        << logText().toStdString();
    EXPECT_FALSE(logText().contains(QStringLiteral("AB")));

    QTest::keyClick(logView(), 'q');
    ASSERT_TRUE(waitForWire([](const auto& events) {
        return countOf(events, [](const WireEvent& event) { return event.kind == Kind::BulkOut; }) >
               0;
    }));
    // Two more polls give a second send time to show up, if there were one.
    ASSERT_TRUE(waitForPolls(2));
    const std::vector<WireEvent> events = device_.record().events();
    std::vector<WireEvent> sent;
    std::copy_if(events.begin(), events.end(), std::back_inserter(sent), isKeyExchange);
    // The poll runs beside the key, so its requests may come between these two.
    ASSERT_THAT(kindsOf(sent), ElementsAre(Kind::Control, Kind::BulkOut));
    EXPECT_EQ(sent[1].endpoint, kEndpointOut);
    EXPECT_THAT(sent[1].bytes, ElementsAre('q'));
    EXPECT_FALSE(logText().contains(u'q')) << "a typed key is not echoed by the terminal";
    EXPECT_EQ(tone_.beeps(), 0);
}

TEST_F(ProgramTest, unplugAndReplugChangeTheStatusWithoutASecondReset)
{
    const int first = connectDevice();
    device_.unplug();
    ASSERT_TRUE(waitForStatus(statustexts::notConnected()));

    const int second = device_.plugIn();
    ASSERT_TRUE(waitForStatus(statustexts::connected()));
    ASSERT_TRUE(waitForWire([&](const auto& events) {
        return countOf(events, [&](const WireEvent& event) {
                   return isPoll(event) && event.deviceNumber == second;
               }) >= 2;
    }));
    const std::vector<WireEvent> events = device_.record().events();
    const std::vector<WireEvent> resets = device_.record().events(Kind::Reset);
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0].deviceNumber, first);
    std::vector<WireEvent> afterReplug;
    std::copy_if(events.begin(), events.end(), std::back_inserter(afterReplug),
                 [&](const WireEvent& event) { return event.deviceNumber == second; });
    ASSERT_GE(afterReplug.size(), 3u);
    EXPECT_THAT(kindsOf({afterReplug.begin(), afterReplug.begin() + 3}),
                ElementsAre(Kind::SetConfiguration, Kind::ClaimInterface, Kind::Control));
    EXPECT_TRUE(logText().isEmpty()) << "the lost device left a line: " << logText().toStdString();
}

// The demo's `busy`, `unplug`, `plug` and `free`: another program that wants the device takes it
// only once this terminal has lost it, and the terminal says it is busy until it lets it go.
TEST_F(ProgramTest, deviceThatAnotherProgramTakesShowsBusyUntilThatLetsItGo)
{
    connectDevice();
    device_.setClaimedElsewhere(true);
    ASSERT_TRUE(waitForPolls(2));
    EXPECT_EQ(statusText(), statustexts::connected()) << "a claim is not taken away";
    EXPECT_TRUE(device_.interfaceClaimed());

    device_.unplug();
    ASSERT_TRUE(waitForStatus(statustexts::notConnected()));
    const int again = device_.plugIn();
    ASSERT_TRUE(waitForStatus(statustexts::busy()));
    ASSERT_TRUE(waitForWire([&](const auto& events) {
        return countOf(events, [&](const WireEvent& event) {
                   return event.kind == Kind::ClaimInterface && event.deviceNumber == again;
               }) >= 2;
    })) << "the terminal does not try again";
    EXPECT_FALSE(device_.interfaceClaimed());

    device_.setClaimedElsewhere(false);
    ASSERT_TRUE(waitForStatus(statustexts::connected()));
    EXPECT_TRUE(waitForPolls(2));
    EXPECT_EQ(device_.record().events(Kind::Reset).size(), 1u);
}

TEST_F(ProgramTest, stallIsLoggedAsMinus32AndPollingGoesOn)
{
    connectDevice();
    device_.stallIn();
    ASSERT_TRUE(waitForLog(QStringLiteral("-32")));
    ASSERT_TRUE(waitForWire([](const auto& events) {
        return countOf(events, [](const WireEvent& event) {
                   return event.kind == Kind::ClearHalt && event.endpoint == kEndpointIn;
               }) == 1;
    }));

    device_.deliver("after");
    ASSERT_TRUE(waitForLog(QStringLiteral("after"))) << logText().toStdString();
    const QStringList lines = logLines();
    EXPECT_EQ(lines.count(QStringLiteral("-32")), 1) << logText().toStdString();
    EXPECT_LT(lines.indexOf(QStringLiteral("-32")), lines.indexOf(QRegularExpression("after$")));
    EXPECT_EQ(statusText(), statustexts::connected());
    EXPECT_EQ(device_.record().events(Kind::Reset).size(), 1u);
}

TEST_F(ProgramTest, closingWhileTheDeviceStreamsEndsWithinASecond)
{
    connectDevice();
    const std::string line = std::string(62, 's') + "\r\n";
    device_.setStreaming({line.begin(), line.end()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return logText().size() > 4 * 64; }, kWaitMs));

    const auto start = std::chrono::steady_clock::now();
    {
        // A worker that never looks at the stop request would keep the close waiting for ever;
        // the stream ends after a while, so that such a worker fails the test and does not hang.
        std::jthread watchdog([this](std::stop_token closed) {
            std::mutex mutex;
            std::unique_lock lock(mutex);
            std::condition_variable_any().wait_for(lock, closed, 5s, [] { return false; });
            device_.setStreaming({});
        });
        window_->close();
    }
    const auto took = std::chrono::steady_clock::now() - start;
    // The window closes the connection only once the worker has ended.
    EXPECT_EQ(connection_.handle(), nullptr);
    EXPECT_LT(took, 1s) << "closing took "
                        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                        << " ms";
    const std::size_t seen = device_.record().events().size();
    QTest::qWait(300);
    EXPECT_EQ(device_.record().events().size(), seen) << "the device is still polled";
}

} // namespace
