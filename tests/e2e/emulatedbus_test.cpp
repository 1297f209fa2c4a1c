#include "device/usbdeviceconstants.h"
#include "tests/e2e/preloadedtest.h"
#include "tests/fakes/waituntil.h"
#include "tools/emulatedbus.h"
#include "tools/emulateddevice.h"

#include <algorithm>
#include <cstdio>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libusb.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace quellon;
using testing::ElementsAre;

namespace
{

// One testbed per process: devices that share it need no device of the fixture's own.
using EmulatedBusTest = PreloadedTest;

// Several devices share one bus: each in its own port, behind a hub where the port path says
// so, with its own device number and serial number.
TEST_F(EmulatedBusTest, devicesInSeveralPortsAreListedWithTheirPortPathsAndSerials)
{
    EmulatedBus bus;
    EmulatedDevice first(bus, {"1-1.2", "QD-0001"});
    EmulatedDevice second(bus, {"1-1.3", ""});
    EmulatedDevice third(bus, {"2-4", "QD-0003"});
    // The hub in 1-1 is numbered first; the bus hands out numbers in plug order.
    EXPECT_EQ(first.plugIn(), 3);
    EXPECT_EQ(second.plugIn(), 4);
    EXPECT_EQ(third.plugIn(), 2);
    EXPECT_THROW(EmulatedDevice(bus, {"1-1.2", ""}).plugIn(), std::logic_error);
    EXPECT_THROW(EmulatedDevice(bus, {"1-", ""}).plugIn(), std::invalid_argument);

    libusb_context* context = nullptr;
    ASSERT_EQ(libusb_init(&context), LIBUSB_SUCCESS);
    const auto ports = [context] {
        std::vector<std::string> found;
        libusb_device** list = nullptr;
        const ssize_t count = libusb_get_device_list(context, &list);
        for (ssize_t i = 0; i < count; ++i) {
            libusb_device_descriptor descriptor{};
            libusb_get_device_descriptor(list[i], &descriptor);
            if (descriptor.idProduct != kProductId)
                continue;
            std::uint8_t numbers[8];
            const int depth = libusb_get_port_numbers(list[i], numbers, 8);
            std::string port = std::to_string(libusb_get_bus_number(list[i])) + "-";
            for (int level = 0; level < depth; ++level)
                port += (level ? "." : "") + std::to_string(numbers[level]);
            found.push_back(port + "@" + std::to_string(libusb_get_device_address(list[i])));
        }
        libusb_free_device_list(list, 1);
        std::sort(found.begin(), found.end());
        return found;
    };
    EXPECT_TRUE(waitUntil([&] { return ports().size() == 3; }));
    EXPECT_THAT(ports(), ElementsAre("1-1.2@3", "1-1.3@4", "2-4@2"));

    // The kernel shows a serial number in sysfs, where the device has one.
    const auto serialOf = [&](const std::string& port) {
        std::string serial;
        FILE* file = std::fopen(("/sys/bus/usb/devices/" + port + "/serial").c_str(), "r");
        char line[64] = {};
        if (file && std::fgets(line, sizeof line, file))
            serial = line;
        if (file)
            std::fclose(file);
        return serial;
    };
    EXPECT_EQ(serialOf("1-1.2"), "QD-0001\n");
    EXPECT_EQ(serialOf("1-1.3"), "");
    EXPECT_EQ(serialOf("2-4"), "QD-0003\n");

    // Unplugged and back, a device keeps its port and takes the bus's next number.
    second.unplug();
    EXPECT_TRUE(waitUntil([&] { return ports().size() == 2; }));
    EXPECT_EQ(second.plugIn(), 5);
    EXPECT_TRUE(waitUntil([&] { return ports().size() == 3; }));
    EXPECT_THAT(ports(), ElementsAre("1-1.2@3", "1-1.3@5", "2-4@2"));
    libusb_exit(context);
}

} // namespace
