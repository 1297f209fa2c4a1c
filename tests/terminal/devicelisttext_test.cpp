/*
 * Checks the table deviceListText() makes of DeviceListing values, compared as one whole string so
 * that padding and line ends count too.
 */
#include "terminal/devicelisttext.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace
{

DeviceListing listing(const std::string& port, int bus, int address, DeviceListing::State state,
                      int error, const std::string& serial)
{
    UsbDevice device;
    device.portPath = port;
    device.busNumber = std::uint8_t(bus);
    device.address = std::uint8_t(address);
    return {device, state, error, serial};
}

TEST(DeviceListTextTest, OneLineADeviceInColumnsWithTheSerialWhereThereIsOne)
{
    using State = DeviceListing::State;
    // Ports of unequal length and numbers of one to three digits make the padding show: address 5
    // must come out as 005.
    const std::vector<DeviceListing> listings = {
        listing("1-1.2", 1, 5, State::Free, 0, "QD-0001"),
        listing("1-1.10", 1, 17, State::Busy, -EBUSY, ""),
        listing("2-3", 2, 112, State::Unavailable, -EACCES, "QD 0003"),
        listing("1-4", 1, 9, State::Unavailable, -EIO, ""),
    };
    // -EACCES has a wording of its own, while -EIO brings the system's error text in brackets. A
    // row without a serial ends right after its state, with no trailing spaces.
    EXPECT_EQ(deviceListText(listings).toStdString(),
              "1-1.2   bus 001 device 005  free                              serial QD-0001\n"
              "1-1.10  bus 001 device 017  busy\n"
              "2-3     bus 002 device 112  no access                         serial QD 0003\n"
              "1-4     bus 001 device 009  unavailable (Input/output error)\n");
    EXPECT_EQ(deviceListText({}), QString());
}

} // namespace
