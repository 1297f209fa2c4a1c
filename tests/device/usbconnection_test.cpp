/*
 * Drives UsbConnection over a fake USB layer that records each call and a tone that counts beeps.
 * Tests plug devices into the fake, queue results for the calls that should fail, then compare the
 * recorded calls, handles and return values. They cover finding and opening a device, closing
 * stale handles, polling for input and sending keys. Polling and closing work on the handle from
 * findAndOpen, while a key also needs the connected flag, which the tests set themselves.
 */
#include "device/usbconnection.h"
#include "device/usbdeviceconstants.h"
#include "tests/fakes/countingtone.h"
#include "tests/fakes/fakeusbapi.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>

namespace
{
using Op = FakeUsbApi::Op;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Field;
using ::testing::IsEmpty;

class UsbConnectionTest : public ::testing::Test
{
protected:
    // The ids must be set before the first scan, since findAndOpen compares devices with them.
    UsbConnectionTest() { connection.setDeviceIds(quellon::kVendorId, quellon::kProductId); }

    static UsbDevice quellonAt(std::uint8_t bus, std::uint8_t address)
    {
        return FakeUsbApi::device(quellon::kVendorId, quellon::kProductId, bus, address);
    }

    // Opens the device and returns the handle's id as the fake records it.
    std::uintptr_t openQuellon()
    {
        fake.plug(quellonAt(1, 2));
        EXPECT_TRUE(connection.findAndOpen());
        return reinterpret_cast<std::uintptr_t>(connection.handle());
    }

    // The exchanges made since the device was last opened, in order.
    std::vector<FakeUsbApi::Call> callsSinceOpen() const
    {
        const auto calls = fake.calls();
        // Searching backwards finds the latest open, and base() of a reverse iterator points one
        // past its element, so the open itself is left out. Without an open, base() is the
        // beginning and all calls are returned.
        const auto lastOpen = std::find_if(calls.rbegin(), calls.rend(),
                                           [](const auto& call) { return call.op == Op::Open; });
        return {lastOpen.base(), calls.end()};
    }

    // The handle is compared too, so the right exchange on a wrong or stale handle still fails the
    // test.
    static ::testing::Matcher<FakeUsbApi::Call> callOf(Op op, std::vector<int> args,
                                                       std::uintptr_t handle)
    {
        using Call = FakeUsbApi::Call;
        return AllOf(Field(&Call::op, op), Field(&Call::args, ElementsAreArray(args)),
                     Field(&Call::handle, handle));
    }

    FakeUsbApi fake;
    CountingTone tone;
    // Must stay below fake and tone: members are initialised in declaration order and destroyed in
    // reverse, so both exist for as long as the connection does.
    UsbConnection connection{fake, tone};
};

bool isClose(const FakeUsbApi::Call& call)
{
    return call.op == Op::Close;
}

// Holds each key write until a close shows up or a while has passed, so that a close which
// does not wait for the send lands inside it.
class SlowWriteUsbApi : public FakeUsbApi
{
public:
    int bulkWrite(UsbDevHandle* handle, int endpoint, const char* bytes, int size,
                  int timeoutMs) override
    {
        // The limit is needed because a connection that makes the close wait for the send shows no
        // close here; the write then goes on after 300 ms.
        waitFor([](const auto& calls) { return std::any_of(calls.begin(), calls.end(), isClose); },
                std::chrono::milliseconds(300));
        // The base class is called only after the wait, so a close that came too early stands
        // before this write in the recorded calls.
        return FakeUsbApi::bulkWrite(handle, endpoint, bytes, size, timeoutMs);
    }
};

TEST_F(UsbConnectionTest, FindsNothingWithoutAnExactVendorAndProductMatch)
{
    // No bus at all, an empty bus, a wrong product, a wrong vendor, and both ids swapped: matching
    // just one id, or either id in either place, must not count.
    const std::vector<std::vector<UsbBus>> layouts = {
        {},
        {UsbBus{1, {}}},
        {UsbBus{1, {FakeUsbApi::device(quellon::kVendorId, 0x6667)}}},
        {UsbBus{1, {FakeUsbApi::device(0x1003, quellon::kProductId)}}},
        {UsbBus{1, {FakeUsbApi::device(quellon::kProductId, quellon::kVendorId)}}},
    };
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        SCOPED_TRACE("layout " + std::to_string(i));
        fake.setBusses(layouts[i]);
        EXPECT_FALSE(connection.findAndOpen());
        EXPECT_EQ(connection.handle(), nullptr);
        EXPECT_FALSE(connection.device().has_value());
    }
    EXPECT_EQ(fake.count(Op::Open), 0);
    EXPECT_THAT(fake.openHandles(), IsEmpty());
}

TEST_F(UsbConnectionTest, OpensTheFirstMatchInBusThenDeviceOrder)
{
    // The expected choice is bus 1, address 4: address 1 has other ids, and 1/6 and 2/1 match but
    // come later.
    fake.setBusses({
        UsbBus{1, {FakeUsbApi::device(0x1234, 0x0001, 1, 1), quellonAt(1, 4), quellonAt(1, 6)}},
        UsbBus{2, {quellonAt(2, 1)}},
    });

    ASSERT_TRUE(connection.findAndOpen());

    const auto opens = fake.calls(Op::Open);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_THAT(opens[0].args, ElementsAre(1, 4));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(connection.handle()), opens[0].handle);
    ASSERT_TRUE(connection.device().has_value());
    EXPECT_EQ(connection.device()->address, 4);
    EXPECT_EQ(connection.lastOpenError(), 0);
}

TEST_F(UsbConnectionTest, AFailedOpenOfTheFirstMatchEndsTheScan)
{
    fake.setBusses({UsbBus{1, {quellonAt(1, 4)}}, UsbBus{2, {quellonAt(2, 1)}}});
    // Only one failure is queued, so the match on bus 2 would open if it were tried; the single
    // open below shows that the scan stopped.
    fake.pushResult(Op::Open, -13);

    EXPECT_FALSE(connection.findAndOpen());

    EXPECT_EQ(fake.count(Op::Open), 1);
    EXPECT_EQ(connection.handle(), nullptr);
    EXPECT_EQ(connection.lastOpenError(), -13);
    EXPECT_THAT(fake.openHandles(), IsEmpty());
}

TEST_F(UsbConnectionTest, CloseWithoutAHandleCallsNothing)
{
    // With nothing to close the result is false, the same as for a failed close, so false alone
    // does not mean that a handle is still held.
    EXPECT_FALSE(connection.close());
    EXPECT_THAT(fake.calls(), IsEmpty());
}

TEST_F(UsbConnectionTest, AFailedCloseKeepsTheHandleForAnotherTry)
{
    const std::uintptr_t handle = openQuellon();
    // A single queued failure: the first close gets it and the second succeeds.
    fake.pushResult(Op::Close, -5);

    EXPECT_FALSE(connection.close());
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(connection.handle()), handle);
    EXPECT_TRUE(connection.device().has_value());

    EXPECT_TRUE(connection.close());
    EXPECT_EQ(connection.handle(), nullptr);
    EXPECT_FALSE(connection.device().has_value());
    EXPECT_THAT(fake.openHandles(), IsEmpty());
}

TEST_F(UsbConnectionTest, AStaleHandleIsClosedBeforeTheNextScanReplacesIt)
{
    const std::uintptr_t stale = openQuellon();
    fake.unplug();
    fake.plug(quellonAt(1, 3)); // the replug comes back at a new address

    ASSERT_TRUE(connection.findAndOpen());

    const auto calls = fake.calls();
    const auto closeAt = std::find_if(calls.begin(), calls.end(), isClose);
    ASSERT_NE(closeAt, calls.end());
    EXPECT_EQ(closeAt->handle, stale);
    const auto lastOpen = std::find_if(calls.rbegin(), calls.rend(),
                                       [](const auto& call) { return call.op == Op::Open; });
    // Turns the reverse position into a forward index: with 5 calls and the open last, rend minus
    // lastOpen is 5, less 1 gives index 4.
    EXPECT_LT(closeAt - calls.begin(), calls.rend() - lastOpen - 1);
    EXPECT_THAT(fake.openHandles(),
                ElementsAre(reinterpret_cast<std::uintptr_t>(connection.handle())));
}

TEST_F(UsbConnectionTest, AStaleHandleIsClosedWhenTheDeviceStaysAway)
{
    openQuellon();
    fake.unplug();
    for (int scan = 0; scan < 3; ++scan)
        EXPECT_FALSE(connection.findAndOpen());
    // The first scan closes the stale handle and the other two have none left, so three scans make
    // one close.
    EXPECT_EQ(fake.count(Op::Close), 1);
    EXPECT_THAT(fake.openHandles(), IsEmpty());
}

TEST(UsbConnectionKeyTest, AStaleHandleIsNotClosedUnderAKeySend)
{
    SlowWriteUsbApi usb;
    CountingTone tone;
    UsbConnection connection(usb, tone);
    connection.setDeviceIds(quellon::kVendorId, quellon::kProductId);
    usb.plug(FakeUsbApi::device(quellon::kVendorId, quellon::kProductId, 1, 2));
    ASSERT_TRUE(connection.findAndOpen());
    connection.setConnected(true);

    std::thread keyThread([&] { connection.sendKeyIfConnected('x'); });
    // The control request is the first step of a key send, so once it is recorded the key thread
    // is inside the send and its write is still to come.
    ASSERT_TRUE(usb.waitFor([](const auto& calls) {
        return std::any_of(calls.begin(), calls.end(),
                           [](const auto& call) { return call.op == Op::ControlMsg; });
    }));
    // The worker sees the loss and scans again while the key is still on its way.
    connection.setConnected(false);
    usb.plug(FakeUsbApi::device(quellon::kVendorId, quellon::kProductId, 1, 3));
    // Has to wait for the key thread here, because opening the new device first closes the handle
    // that the send is using.
    EXPECT_TRUE(connection.findAndOpen());
    keyThread.join();

    const auto calls = usb.calls();
    const auto write = std::find_if(calls.begin(), calls.end(),
                                    [](const auto& call) { return call.op == Op::BulkWrite; });
    const auto close = std::find_if(calls.begin(), calls.end(), isClose);
    ASSERT_NE(write, calls.end());
    ASSERT_NE(close, calls.end());
    EXPECT_LT(write - calls.begin(), close - calls.begin()) << "the handle was closed mid-send";
}

TEST_F(UsbConnectionTest, PollInputSendsTheRequestThenReadsABlock)
{
    const std::uintptr_t handle = openQuellon();
    fake.pushRead("abc");
    UsbConnection::Block block{};

    // The result is the number of bytes read, and only that many at the front of the block are
    // meaningful.
    EXPECT_EQ(connection.pollInput(connection.handle(), block), 3);

    EXPECT_EQ(std::string(block.data(), 3), "abc");
    EXPECT_THAT(callsSinceOpen(),
                ElementsAre(callOf(Op::ControlMsg, {0x40, 0, 0x81, 0x40, 0, 200}, handle),
                            callOf(Op::BulkRead, {0x81, 64, 200}, handle)));
    EXPECT_EQ(tone.beeps(), 0);
}

TEST_F(UsbConnectionTest, AFailedPollRequestBeepsOnceAndReadsNothing)
{
    openQuellon();
    UsbConnection::Block block{};
    for (const int failure : {-110, -32, -19}) {
        SCOPED_TRACE(failure);
        // The beep count runs on through the loop, so each round compares with its own starting
        // value.
        const int beepsBefore = tone.beeps();
        fake.pushResult(Op::ControlMsg, failure);

        EXPECT_EQ(connection.pollInput(connection.handle(), block), failure);
        EXPECT_EQ(tone.beeps(), beepsBefore + 1);
    }
    EXPECT_EQ(fake.count(Op::BulkRead), 0);
}

TEST_F(UsbConnectionTest, AReadErrorComesBackWithoutABeep)
{
    openQuellon();
    // The request before the read succeeds, which separates this case from the one above: only a
    // failed request beeps.
    fake.pushResult(Op::BulkRead, -32);
    UsbConnection::Block block{};

    EXPECT_EQ(connection.pollInput(connection.handle(), block), -32);
    EXPECT_EQ(tone.beeps(), 0);
}

TEST_F(UsbConnectionTest, SendKeySendsTheRequestThenTheByte)
{
    const std::uintptr_t handle = openQuellon();
    connection.setConnected(true);

    // A byte above 0x7F would show a sign or text conversion on the way to the device.
    EXPECT_EQ(connection.sendKeyIfConnected(0xC9), 1);

    // The last number in each call is its time limit: 1 ms for the request and 10 ms for the
    // write, so a key is held up only briefly.
    EXPECT_THAT(callsSinceOpen(),
                ElementsAre(callOf(Op::ControlMsg, {0x40, 1, 0x02, 0, 0, 1}, handle),
                            callOf(Op::BulkWrite, {0x02, 1, 10}, handle)));
    EXPECT_EQ(fake.calls(Op::BulkWrite).at(0).data, "\xC9");
}

TEST_F(UsbConnectionTest, SendKeyWritesTheByteEvenWhenTheRequestFails)
{
    openQuellon();
    connection.setConnected(true);
    fake.pushResult(Op::ControlMsg, -110);

    // The result is the write's count of 1, so the failed request does not show in it.
    EXPECT_EQ(connection.sendKeyIfConnected('k'), 1);

    const auto writes = fake.calls(Op::BulkWrite);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].data, "k");
}

TEST_F(UsbConnectionTest, SendKeyTellsAByteTheDeviceDidNotTake)
{
    openQuellon();
    connection.setConnected(true);
    fake.pushResult(Op::BulkWrite, -110);

    EXPECT_EQ(connection.sendKeyIfConnected('k'), -110);
}

TEST_F(UsbConnectionTest, SendsNothingWhileNotConnected)
{
    // A handle but not connected: after a loss, before the next scan.
    openQuellon();
    // Taken before the refused key: a call made for 'a' would push the later total above
    // callsBefore + 1.
    const auto callsBefore = fake.calls().size();
    // A send that was tried gives a count or a negative error, both of which test true; a refused
    // one tests false.
    EXPECT_FALSE(connection.sendKeyIfConnected('a'));

    // Connected but no handle: closed by the window while the flag is still set.
    connection.setConnected(true);
    // Closing drops the handle but is not expected to clear the connected flag, so the send must
    // check both.
    ASSERT_TRUE(connection.close());
    const auto callsAfterClose = fake.calls().size();
    EXPECT_FALSE(connection.sendKeyIfConnected('b'));

    EXPECT_EQ(fake.calls().size(), callsAfterClose);
    EXPECT_EQ(callsAfterClose, callsBefore + 1); // only the close
    EXPECT_EQ(fake.count(Op::BulkWrite), 0);
}
} // namespace
