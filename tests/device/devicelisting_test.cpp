/*
 * Runs listDevices against a fake USB bus and checks the whole report for one scan: which ports
 * match, the state and error of each, and its serial. Each device's fate is scripted beforehand as
 * queued open and claim results, so the order of the devices on the busses and the order of the
 * results must agree. Afterwards the recorded calls show what the listing did to the devices.
 */
#include "device/devicelisting.h"
#include "device/usbdeviceconstants.h"
#include "tests/fakes/fakeusbapi.h"

#include <cerrno>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
using Op = FakeUsbApi::Op;
using State = DeviceListing::State;

UsbDevice quellonIn(std::uint8_t bus, std::uint8_t address, const std::string& port)
{
    return FakeUsbApi::device(quellon::kVendorId, quellon::kProductId, bus, address, port);
}

TEST(DeviceListingTest, ListsEachMatchFreeBusyOrUnavailableWithItsSerialAndLeavesItAsItWas)
{
    FakeUsbApi usb;
    // The device with other ids sits between two matches on purpose: if it were opened too, it
    // would use up a queued open result and shift the outcome of each device after it.
    usb.setBusses({
        UsbBus{1,
               {quellonIn(1, 3, "1-1.1"), FakeUsbApi::device(0x1234, 0x5678, 1, 4, "1-1.4"),
                quellonIn(1, 5, "1-1.2"), quellonIn(1, 7, "1-1.3")}},
        UsbBus{3, {quellonIn(3, 2, "3-2")}},
    });
    usb.setSerialNumber("1-1.1", "QD-0001");
    // This serial is expected even though the open of 3-2 fails, so it cannot depend on an open
    // handle.
    usb.setSerialNumber("3-2", "QD-0003");
    // 1-1.1 is free; 1-1.2 is held by another program; 1-1.3 may not be opened; 3-2 is gone
    // between the scan and its open.
    usb.pushResult(Op::ClaimInterface, 0);
    usb.pushResult(Op::ClaimInterface, -EBUSY);
    usb.pushResult(Op::Open, 0);
    usb.pushResult(Op::Open, 0);
    usb.pushResult(Op::Open, -EACCES);
    usb.pushResult(Op::Open, -ENODEV);

    const std::vector<DeviceListing> listings =
        listDevices(usb, quellon::kVendorId, quellon::kProductId);

    ASSERT_EQ(listings.size(), 4u);
    const struct {
        std::string port;
        int address;
        State state;
        int error;
        std::string serial;
    } expected[] = {{"1-1.1", 3, State::Free, 0, "QD-0001"},
                    {"1-1.2", 5, State::Busy, -EBUSY, ""},
                    {"1-1.3", 7, State::Unavailable, -EACCES, ""},
                    {"3-2", 2, State::Unavailable, -ENODEV, "QD-0003"}};
    for (std::size_t i = 0; i < listings.size(); ++i) {
        SCOPED_TRACE(expected[i].port);
        EXPECT_EQ(listings[i].device.portPath, expected[i].port);
        EXPECT_EQ(listings[i].device.address, expected[i].address);
        EXPECT_EQ(listings[i].state, expected[i].state);
        EXPECT_EQ(listings[i].error, expected[i].error);
        EXPECT_EQ(listings[i].serial, expected[i].serial);
    }
    // The free one's claim is given back at once; nothing else reaches any device.
    EXPECT_EQ(usb.count(Op::ReleaseInterface), 1);
    // Counts are not negative, so one sum of zero proves that none of the three was called.
    EXPECT_EQ(usb.count(Op::SetConfiguration) + usb.count(Op::Reset) + usb.count(Op::ControlMsg),
              0);
    // The busy device was opened before its claim failed, so its handle has to be closed as well.
    EXPECT_THAT(usb.openHandles(), ::testing::IsEmpty());
}

} // namespace
