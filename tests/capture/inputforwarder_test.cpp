#include "capture/inputforwarder.h"
#include "device/usbconnection.h"
#include "device/usbdeviceconstants.h"
#include "tests/fakes/countingtone.h"
#include "tests/fakes/fakeusbapi.h"
#include "tests/fakes/waituntil.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace
{
using Op = FakeUsbApi::Op;
using namespace std::chrono_literals;

// The forwarder between a pipe, standing for standard input, and a connected fake device.
class InputForwarderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(pipe2(pipe_, O_CLOEXEC), 0);
        usb.plug(FakeUsbApi::device(quellon::kVendorId, quellon::kProductId));
        connection.setDeviceIds(quellon::kVendorId, quellon::kProductId);
        ASSERT_TRUE(connection.findAndOpen());
        connection.setConnected(true);
        forwarder = std::make_unique<InputForwarder>(connection, pipe_[0]);
    }
    void TearDown() override
    {
        forwarder.reset();
        for (const int end : pipe_)
            if (end >= 0)
                ::close(end);
    }

    void type(const std::string& bytes)
    {
        ASSERT_EQ(::write(pipe_[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    // Writes of byte that found the device gone.
    std::ptrdiff_t failedWrites(const std::string& byte) const
    {
        const auto calls = usb.calls(Op::BulkWrite);
        return std::count_if(calls.begin(), calls.end(), [&](const FakeUsbApi::Call& call) {
            return call.data == byte && call.result < 0;
        });
    }
    // The board back in its port and opened anew; the worker has not yet said it is taken.
    void plugBackIn()
    {
        usb.plug(FakeUsbApi::device(quellon::kVendorId, quellon::kProductId));
        ASSERT_TRUE(connection.findAndOpen());
    }
    std::string written() const
    {
        std::string bytes;
        for (const auto& call : usb.calls(Op::BulkWrite))
            bytes += call.data;
        return bytes;
    }

    int pipe_[2] = {-1, -1};
    FakeUsbApi usb;
    CountingTone tone;
    UsbConnection connection{usb, tone};
    std::unique_ptr<InputForwarder> forwarder;
};

TEST_F(InputForwarderTest, BytesWaitWhileTheDeviceIsNotPolledAndGoInOrderOnceItIs)
{
    type("ab");
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(usb.count(Op::BulkWrite), 0);

    forwarder->setDeviceReady(true);
    type(std::string("c\0\xff", 3));
    ASSERT_TRUE(waitUntil([&] { return written().size() == 5; }));
    EXPECT_EQ(written(), std::string("abc\0\xff", 5));
    // Each in the typed key's exchange: its control request, then the byte.
    EXPECT_EQ(usb.count(Op::ControlMsg), 5);
}

TEST_F(InputForwarderTest, AByteWhoseSendFoundTheDeviceGoneGoesAgainOnceItIsBack)
{
    forwarder->setDeviceReady(true);
    type("1");
    ASSERT_TRUE(waitUntil([&] { return written() == "1"; }));

    // The device is lost before the worker has said so.
    connection.setConnected(false);
    type("2");
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(written(), "1");
    forwarder->setDeviceReady(false);
    // A retry already past its look at the readiness ends, unsent, before the device is back:
    // in use coming back takes a replug, not the microseconds between these two lines.
    std::this_thread::sleep_for(100ms);
    connection.setConnected(true);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(written(), "1") << "sent before the device was said to be back";

    forwarder->setDeviceReady(true);
    ASSERT_TRUE(waitUntil([&] { return written() == "12"; }));
}

TEST_F(InputForwarderTest, AWriteTheDeviceDidNotTakeInTimeIsNotSentAgainButOneItWasGoneForIs)
{
    forwarder->setDeviceReady(true);
    usb.pushResult(Op::BulkWrite, -110);
    type("1");
    ASSERT_TRUE(waitUntil([&] { return usb.count(Op::BulkWrite) == 1; }));
    type("2");
    ASSERT_TRUE(waitUntil([&] { return usb.bytesTaken() == "2"; }));

    // Gone in the middle of the exchange, before anyone said so: the byte waits for the device.
    usb.pushResult(Op::BulkWrite, -ENODEV);
    type("3");
    ASSERT_TRUE(waitUntil([&] { return usb.count(Op::BulkWrite) >= 3; }));
    ASSERT_TRUE(waitUntil([&] { return usb.bytesTaken() == "23"; }))
        << "the byte the device was gone for was not sent again";
    EXPECT_EQ(written(), "1233");
}

TEST_F(InputForwarderTest, TheCommandsGoEachTimeTheDeviceIsTakenAheadOfTheInputAlsoAfterItsEnd)
{
    forwarder = std::make_unique<InputForwarder>(connection, pipe_[0], "AT\r");
    type("x");
    forwarder->setDeviceReady(true);
    ASSERT_TRUE(waitUntil([&] { return usb.bytesTaken() == "AT\rx"; })) << usb.bytesTaken();

    // The end of the input ends nothing: a board taken again gets its commands again.
    ::close(pipe_[1]);
    pipe_[1] = -1;
    forwarder->setDeviceReady(false);
    forwarder->setDeviceReady(true);
    ASSERT_TRUE(waitUntil([&] { return usb.bytesTaken() == "AT\rxAT\r"; })) << usb.bytesTaken();
    // Each byte in the typed key's exchange.
    EXPECT_EQ(usb.count(Op::ControlMsg), usb.count(Op::BulkWrite));
}

// A board taken again has started afresh: the commands go whole again, and the input they held
// up follows them.
TEST_F(InputForwarderTest, ATakingAfterALossSendsTheCommandsWholeAgainAheadOfTheInputLeft)
{
    forwarder = std::make_unique<InputForwarder>(connection, pipe_[0], "abc");
    // Lost after the first command byte, before the worker says so.
    usb.unplug();
    usb.pushResult(Op::BulkWrite, 1);
    forwarder->setDeviceReady(true);
    ASSERT_TRUE(waitUntil([&] { return failedWrites("b") > 0; }));
    forwarder->setDeviceReady(false);
    forwarder->setDeviceReady(true);
    // The commands start over, while the board is still away.
    ASSERT_TRUE(waitUntil([&] { return failedWrites("a") > 0; }));
    plugBackIn();
    ASSERT_TRUE(waitUntil([&] { return usb.bytesTaken() == "aabc"; })) << usb.bytesTaken();

    // Lost while the input was going.
    usb.unplug();
    type("12");
    ASSERT_TRUE(waitUntil([&] { return failedWrites("1") > 0; }));
    const std::ptrdiff_t commandTries = failedWrites("a");
    forwarder->setDeviceReady(false);
    forwarder->setDeviceReady(true);
    ASSERT_TRUE(waitUntil([&] { return failedWrites("a") > commandTries; }));
    plugBackIn();
    ASSERT_TRUE(waitUntil([&] { return usb.bytesTaken() == "aabcabc12"; })) << usb.bytesTaken();
}

TEST_F(InputForwarderTest, StopEndsAWaitForInputOrForTheDeviceAtOnce)
{
    for (const bool ready : {true, false}) {
        SCOPED_TRACE(ready ? "waiting for input" : "waiting for the device");
        forwarder = std::make_unique<InputForwarder>(connection, pipe_[0]);
        forwarder->setDeviceReady(ready);
        if (!ready)
            type("x");
        std::this_thread::sleep_for(20ms);
        const auto start = std::chrono::steady_clock::now();
        forwarder->stop();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    }
}

} // namespace
