/*
 * UsbConnection runs over the real libusb wrapper against an emulated device, and the tests check
 * the result codes, tones and wire events that come out. The fixture plugs the device in, opens it
 * and claims its interface first, so a test body starts from a connected terminal. The
 * parameterized test then puts the device into one state and polls once; the other two send a key
 * and replug the device.
 */
#include "device/libusbapi.h"
#include "device/usbconnection.h"
#include "device/usbdeviceconstants.h"
#include "tests/e2e/preloadedtest.h"
#include "tests/e2e/terminalrequests.h"
#include "tests/fakes/countingtone.h"
#include "tests/fakes/waituntil.h"
#include "tools/emulateddevice.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <thread>

using namespace quellon;
using namespace terminalrequests;
using namespace std::chrono_literals;
using testing::ElementsAre;
using Kind = WireEvent::Kind;

namespace
{

// The terminal's own connection code on LibusbApi against the emulated device: the device's
// behaviour arrives as the result codes the worker sorts.
class EmulatedConnectionTest : public PreloadedTest
{
protected:
    void setUpPreloaded() override
    {
        device_.plugIn();
        connection_.init();
        connection_.setDeviceIds(kVendorId, kProductId);
        ASSERT_TRUE(openWithin(5s));
        // The configuration has to come before the claim: the kernel refuses to set one while an
        // interface is claimed.
        ASSERT_EQ(api_.setConfiguration(connection_.handle(), kConfiguration), 0);
        ASSERT_EQ(api_.claimInterface(connection_.handle(), kInterface), 0);
        connection_.setConnected(true);
    }

    // GoogleTest calls this even after a failed assertion in the setup, so close() can come with
    // no device opened.
    void TearDown() override { connection_.close(); }

    // libusb learns of a new device from a uevent, a moment after it is plugged in.
    bool openWithin(std::chrono::milliseconds timeout)
    {
        return waitUntil([&] { return connection_.findAndOpen(); }, timeout);
    }

    int poll(std::string& read)
    {
        UsbConnection::Block block{};
        const int result = connection_.pollInput(connection_.handle(), block);
        // A negative result is an error code; without the clamp to 0 its conversion to size_t
        // would give a huge length. After an error read is therefore empty.
        read.assign(block.data(), std::size_t(std::max(result, 0)));
        return result;
    }

    EmulatedDevice device_;
    LibusbApi api_;
    CountingTone tone_;
    // Declared last because it is built from api_ and tone_, and so that it is destroyed before
    // them.
    UsbConnection connection_{api_, tone_};
};

struct PollCase {
    const char* name;
    std::function<void(EmulatedDevice&)> arrange;
    // The number of bytes read, or a negative errno value.
    int result;
    int beeps;
};

// ctest lists each case with its parameter: its name, not its bytes.
void PrintTo(const PollCase& poll, std::ostream* out)
{
    *out << poll.name;
}

class EmulatedPollTest : public EmulatedConnectionTest, public testing::WithParamInterface<PollCase>
{
};

TEST_P(EmulatedPollTest, pollResultIsTheOneTheWorkerSorts)
{
    GetParam().arrange(device_);
    std::string read;
    EXPECT_EQ(poll(read), GetParam().result);
    // Counts from the fixture's start, so opening and claiming must have been silent too.
    EXPECT_EQ(tone_.beeps(), GetParam().beeps);
    if (GetParam().result > 0) {
        EXPECT_EQ(read, "abc");
    }
}

// Two cases share -ETIMEDOUT and differ in the tone: a read that finds no data is silent, while an
// unanswered poll request beeps once.
INSTANTIATE_TEST_SUITE_P(
    Results, EmulatedPollTest,
    testing::Values(
        PollCase{"bytes", [](EmulatedDevice& device) { device.deliver("abc"); }, 3, 0},
        PollCase{"silent", [](EmulatedDevice&) {}, -ETIMEDOUT, 0},
        PollCase{"pollRequestUnanswered",
                 [](EmulatedDevice& device) { device.setPollUnanswered(true); }, -ETIMEDOUT, 1},
        PollCase{"stalled", [](EmulatedDevice& device) { device.stallIn(); }, -EPIPE, 0},
        PollCase{"unplugged", [](EmulatedDevice& device) { device.unplug(); }, -ENODEV, 1}),
    [](const testing::TestParamInfo<PollCase>& info) { return std::string(info.param.name); });

TEST_F(EmulatedConnectionTest, keyGoesOutAsTheControlRequestAndOneByte)
{
    // Drops the events of the setup, which would otherwise add to the two expected below.
    device_.record().clear();
    ASSERT_EQ(connection_.sendKeyIfConnected(0xC9), 1);

    const std::vector<WireEvent> events = device_.record().events();
    ASSERT_THAT(events, testing::SizeIs(2));
    EXPECT_EQ(events[0].kind, Kind::Control);
    EXPECT_EQ(events[0].setup, kKeySetup);
    EXPECT_EQ(events[1].kind, Kind::BulkOut);
    EXPECT_THAT(events[1].bytes, ElementsAre(0xC9));
}

TEST_F(EmulatedConnectionTest, replugIsFoundAgainUnderItsNewNumber)
{
    device_.unplug();
    std::string read;
    EXPECT_EQ(poll(read), -ENODEV);
    const int number = device_.plugIn();
    ASSERT_TRUE(openWithin(5s));
    ASSERT_TRUE(connection_.device().has_value());
    // A replug gets a new number, so a match shows that the old entry was not opened again.
    EXPECT_EQ(connection_.device()->address, number);
}

} // namespace
