#include "terminal/statustexts.h"
#include "tests/terminal/usbworkertest.h"

#include <atomic>
#include <thread>

using namespace usbworkertest;

namespace
{

UsbDevice quellonIn(std::uint8_t address, const std::string& port)
{
    return FakeUsbApi::device(quellon::kVendorId, quellon::kProductId, 1, address, port);
}

const QStringList kStart = {statustexts::connected(), statustexts::initialising(),
                            statustexts::connected()};

// The worker with several devices on the bus: which it takes, resets and keeps to.
class DeviceChoiceTest : public UsbWorkerTest
{
protected:
    // The ports of the handles op was called on, in order, each once.
    std::vector<std::string> portsOf(Op op) const
    {
        std::vector<std::string> ports;
        for (const Call& call : usb.calls(op)) {
            const std::string port = usb.portOf(call.handle);
            if (std::find(ports.begin(), ports.end(), port) == ports.end())
                ports.push_back(port);
        }
        return ports;
    }

    std::vector<std::string> pollPorts() const
    {
        std::vector<std::string> ports;
        for (const Call& call : usb.calls())
            if (isPollRequest(call) && (ports.empty() || ports.back() != usb.portOf(call.handle)))
                ports.push_back(usb.portOf(call.handle));
        return ports;
    }

    // Lets the worker make this many more scans.
    bool waitForScans(int count)
    {
        const int target = usb.count(Op::GetBusses) + count;
        return waitUntil([&] { return usb.count(Op::GetBusses) >= target; });
    }

    using Ports = std::vector<std::string>;
};

TEST_F(DeviceChoiceTest, ABusyDeviceIsSkippedUntouchedAndTheFirstFreeOneTaken)
{
    usb.setBusses(
        {UsbBus{1, {quellonIn(3, "1-1.1"), quellonIn(4, "1-1.2"), quellonIn(5, "1-1.3")}}});
    usb.holdInterface("1-1.1", true);
    start();
    ASSERT_TRUE(waitForPolls(3));

    EXPECT_EQ(window.statuses(), kStart) << "busy said while a device was free";
    EXPECT_EQ(portsOf(Op::Reset), Ports{"1-1.2"});
    EXPECT_EQ(pollPorts(), Ports{"1-1.2"});
    EXPECT_EQ(window.polledDevices(), QStringList{"1-1.2"});
    // The busy device was asked for its interface once, then left alone; 1-1.3 never opened.
    EXPECT_EQ(portsOf(Op::Open), (Ports{"1-1.1", "1-1.2"}));
    EXPECT_EQ(portsOf(Op::ReleaseInterface), Ports{});
    EXPECT_EQ(usb.openHandles().size(), 1u);
}

TEST_F(DeviceChoiceTest, BusyIsSaidOnlyWhileEveryDeviceIsBusy)
{
    usb.setBusses({UsbBus{1, {quellonIn(3, "1-1.1"), quellonIn(4, "1-1.2")}}});
    usb.holdInterface("1-1.1", true);
    usb.holdInterface("1-1.2", true);
    start();
    ASSERT_TRUE(waitForStatusCount(1));
    ASSERT_TRUE(waitForScans(5));
    EXPECT_EQ(window.statuses(), QStringList{statustexts::busy()});
    EXPECT_EQ(usb.count(Op::Reset), 0);

    usb.holdInterface("1-1.2", false);
    ASSERT_TRUE(waitForPolls(1));
    EXPECT_EQ(window.statuses(), QStringList{statustexts::busy()} + kStart);
    EXPECT_EQ(portsOf(Op::Reset), Ports{"1-1.2"});
}

TEST_F(DeviceChoiceTest, AfterAnUnplugItWaitsForItsPortAndTakesItsDeviceBackWithoutAReset)
{
    usb.setBusses({UsbBus{1, {quellonIn(3, "1-1.1"), quellonIn(4, "1-1.2")}}});
    start();
    ASSERT_TRUE(waitForPolls(1));
    ASSERT_EQ(pollPorts(), Ports{"1-1.1"});

    // Its device goes; another, free, stays in 1-1.2.
    usb.setBusses({UsbBus{1, {quellonIn(4, "1-1.2")}}});
    ASSERT_TRUE(waitForStatusCount(4));
    ASSERT_TRUE(waitForScans(10));
    EXPECT_EQ(window.statuses().mid(3), QStringList{statustexts::notConnected()});
    EXPECT_EQ(portsOf(Op::Open), Ports{"1-1.1"}) << "took a device in another port";

    // Back in its port, under a new address.
    usb.setBusses({UsbBus{1, {quellonIn(4, "1-1.2"), quellonIn(9, "1-1.1")}}});
    ASSERT_TRUE(waitForPolls(2));
    EXPECT_EQ(window.statuses(),
              kStart + QStringList({statustexts::notConnected(), statustexts::connected()}));
    EXPECT_EQ(portsOf(Op::Reset), Ports{"1-1.1"});
    EXPECT_EQ(pollPorts(), Ports{"1-1.1"});
    EXPECT_EQ(window.polledDevices(), (QStringList{"1-1.1", "", "1-1.1"}));
}

TEST_F(DeviceChoiceTest, AGivenPortIsTheOnlyOneUsedAndWaitedFor)
{
    usb.setBusses({UsbBus{1, {quellonIn(3, "1-1.1")}}});
    connection.setPort("1-1.2");
    start();
    ASSERT_TRUE(waitForScans(10));
    EXPECT_EQ(usb.count(Op::Open), 0);
    EXPECT_EQ(window.statuses(), QStringList());

    // A device there, held by another program: busy, and it stays with that port.
    usb.setBusses({UsbBus{1, {quellonIn(3, "1-1.1"), quellonIn(4, "1-1.2")}}});
    usb.holdInterface("1-1.2", true);
    ASSERT_TRUE(waitForStatusCount(1));
    ASSERT_TRUE(waitForScans(5));
    EXPECT_EQ(window.statuses(), QStringList{statustexts::busy()});

    usb.holdInterface("1-1.2", false);
    ASSERT_TRUE(waitForPolls(1));
    EXPECT_EQ(portsOf(Op::Open), Ports{"1-1.2"});
    EXPECT_EQ(portsOf(Op::Reset), Ports{"1-1.2"});
    EXPECT_EQ(window.polledDevices(), QStringList{"1-1.2"});
}

// Two terminals start together: the other takes this one's device in the moment between its
// reset and its opening it again. This one gives it up and takes the next free device.
TEST_F(DeviceChoiceTest, ADeviceTakenByAnotherProgramDuringItsResetIsGivenUpForAFreeOne)
{
    usb.setBusses({UsbBus{1, {quellonIn(3, "1-1.1"), quellonIn(4, "1-1.2")}}});
    start({{},
           [&](std::chrono::milliseconds) {
               if (usb.count(Op::Reset) == 1)
                   usb.holdInterface("1-1.1", true);
               std::this_thread::sleep_for(1ms);
           },
           {}});
    ASSERT_TRUE(waitForPolls(1));
    EXPECT_EQ(portsOf(Op::Reset), (Ports{"1-1.1", "1-1.2"}));
    EXPECT_EQ(pollPorts(), Ports{"1-1.2"});
    EXPECT_EQ(window.statuses(), (QStringList{statustexts::connected(), statustexts::initialising(),
                                              statustexts::connected(), statustexts::initialising(),
                                              statustexts::connected()}));
}

// As above, and the lost device looks free again at the next scan: the other terminal is between
// its own reset and opening it. This one takes the other free device rather than resetting the
// lost one a second time.
TEST_F(DeviceChoiceTest, TheDeviceLostDuringItsResetIsTriedLastWhenLookingForAnother)
{
    usb.setBusses({UsbBus{1, {quellonIn(3, "1-1.1"), quellonIn(4, "1-1.2")}}});
    std::atomic<int> opensWhenHeld{-1};
    start({{},
           [&](std::chrono::milliseconds) {
               if (usb.count(Op::Reset) == 1 && opensWhenHeld < 0) {
                   opensWhenHeld = usb.count(Op::Open);
                   usb.holdInterface("1-1.1", true);
               } else if (opensWhenHeld >= 0 && usb.count(Op::Open) > opensWhenHeld) {
                   usb.holdInterface("1-1.1", false);
               }
               std::this_thread::sleep_for(1ms);
           },
           {}});
    ASSERT_TRUE(waitForPolls(1));
    EXPECT_EQ(usb.count(Op::Reset), 2);
    EXPECT_EQ(portsOf(Op::Reset), (Ports{"1-1.1", "1-1.2"}));
    EXPECT_EQ(pollPorts(), Ports{"1-1.2"});
}

// A reset device is slow to come back: meanwhile it is still being initialised, not gone.
TEST_F(DeviceChoiceTest, AResetDeviceSlowToComeBackStillShowsItIsBeingInitialised)
{
    const std::vector<UsbBus> present{UsbBus{1, {quellonIn(3, "1-1.1")}}};
    usb.setBusses(present);
    std::atomic<int> awayFor{0};
    start({{},
           [&](std::chrono::milliseconds) {
               if (usb.count(Op::Reset) == 1 && awayFor++ == 0)
                   usb.setBusses({});
               else if (awayFor == 10)
                   usb.setBusses(present);
               std::this_thread::sleep_for(1ms);
           },
           {}});
    ASSERT_TRUE(waitForPolls(1));
    EXPECT_GE(awayFor.load(), 10);
    EXPECT_EQ(window.statuses(), kStart);
}

} // namespace
