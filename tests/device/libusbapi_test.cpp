#include "device/libusbapi.h"
#include "tests/fakes/waituntil.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <string>
#include <umockdev.h>
#include <unistd.h>

// LibusbApi against the real libusb-1.0 on an emulated sysfs and /dev/bus/usb (umockdev). Only
// the listing and opening are exercised here; the transfers are covered end to end against the
// emulated device.
namespace
{
constexpr const char* kPreload = "libumockdev-preload.so.0";

bool umockdevPreloaded()
{
    void* loaded = dlopen(kPreload, RTLD_LAZY | RTLD_NOLOAD);
    if (loaded)
        dlclose(loaded);
    return loaded != nullptr;
}

class LibusbApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!umockdevPreloaded())
            GTEST_SKIP() << "umockdev's preload (" << kPreload << ") could not be loaded";
        testbed_ = umockdev_testbed_new();
    }

    void TearDown() override
    {
        api_.reset();
        if (testbed_)
            g_object_unref(testbed_);
    }

    // A full-speed device with the given ids; returns its sysfs path.
    std::string addDevice(int bus, int address, std::uint16_t vendor, std::uint16_t product)
    {
        // The device descriptor (ids little-endian at bytes 8 to 11), then one configuration
        // with one vendor interface and two bulk endpoints.
        char descriptors[160];
        std::snprintf(descriptors, sizeof descriptors,
                      "1201100200000040%02x%02x%02x%02x000101020301"
                      "0902200001010080320904000002ff0000000705810240000007050202400000",
                      vendor & 0xff, vendor >> 8, product & 0xff, product >> 8);
        char record[512];
        std::snprintf(record, sizeof record,
                      "P: /devices/pci0000:00/usb%d/%d-%d\nN: %s\n"
                      "E: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: DEVNAME=/dev/%s\n"
                      "E: BUSNUM=%03d\nE: DEVNUM=%03d\n"
                      "A: busnum=%d\\n\nA: devnum=%d\\n\nA: bConfigurationValue=1\\n\n"
                      "A: speed=12\\n\nH: descriptors=%s\n",
                      bus, bus, address, nodeName(bus, address).c_str(),
                      nodeName(bus, address).c_str(), bus, address, bus, address, descriptors);
        GError* error = nullptr;
        EXPECT_TRUE(umockdev_testbed_add_from_string(testbed_, record, &error))
            << (error ? error->message : "");
        g_clear_error(&error);
        return "/sys/devices/pci0000:00/usb" + std::to_string(bus) + "/" + std::to_string(bus) +
               "-" + std::to_string(address);
    }

    static std::string nodeName(int bus, int address)
    {
        char node[32];
        std::snprintf(node, sizeof node, "bus/usb/%03d/%03d", bus, address);
        return node;
    }

    void unplug(const std::string& sysfsPath)
    {
        umockdev_testbed_uevent(testbed_, sysfsPath.c_str(), "remove");
        umockdev_testbed_remove_device(testbed_, sysfsPath.c_str());
    }

    std::string devNode(int bus, int address) const
    {
        gchar* root = umockdev_testbed_get_root_dir(testbed_);
        const std::string path = root + ("/dev/" + nodeName(bus, address));
        g_free(root);
        return path;
    }

    // The api is made after the devices, as the program's is made at start-up.
    LibusbApi& api()
    {
        if (!api_) {
            api_ = std::make_unique<LibusbApi>();
            api_->init();
        }
        return *api_;
    }

    int listedDevices()
    {
        api().findBusses();
        api().findDevices();
        int count = 0;
        for (const UsbBus& bus : api().getBusses())
            count += static_cast<int>(bus.devices.size());
        return count;
    }

private:
    UMockdevTestbed* testbed_ = nullptr;
    std::unique_ptr<LibusbApi> api_;
};

TEST_F(LibusbApiTest, ListsBussesAndTheirDevicesInNumberOrder)
{
    addDevice(2, 3, 0x1002, 0x6666);
    addDevice(1, 9, 0x1234, 0x0001);
    addDevice(1, 4, 0x1002, 0x6666);
    addDevice(2, 1, 0x0005, 0x0006);

    EXPECT_EQ(api().findBusses(), 2);
    EXPECT_EQ(api().findDevices(), 4);
    const std::vector<UsbBus> busses = api().getBusses();

    ASSERT_EQ(busses.size(), 2u);
    EXPECT_EQ(busses[0].number, 1);
    EXPECT_EQ(busses[1].number, 2);
    ASSERT_EQ(busses[0].devices.size(), 2u);
    ASSERT_EQ(busses[1].devices.size(), 2u);
    const UsbDevice& first = busses[0].devices[0];
    EXPECT_EQ(first.busNumber, 1);
    EXPECT_EQ(first.address, 4);
    EXPECT_EQ(first.idVendor, 0x1002);
    EXPECT_EQ(first.idProduct, 0x6666);
    EXPECT_NE(first.native, nullptr);
    EXPECT_EQ(busses[0].devices[1].address, 9);
    EXPECT_EQ(busses[0].devices[1].idVendor, 0x1234);
    EXPECT_EQ(busses[1].devices[0].address, 1);
    EXPECT_EQ(busses[1].devices[0].idProduct, 0x0006);
    EXPECT_EQ(busses[1].devices[1].address, 3);
}

TEST_F(LibusbApiTest, EachScanShowsTheDevicesPresentNow)
{
    const std::string gone = addDevice(1, 2, 0x1002, 0x6666);
    addDevice(1, 5, 0x1234, 0x0001);
    ASSERT_EQ(listedDevices(), 2);

    unplug(gone);
    EXPECT_TRUE(waitUntil([&] { return listedDevices() == 1; }));
    addDevice(1, 3, 0x1002, 0x6666);
    EXPECT_TRUE(waitUntil([&] { return listedDevices() == 2; }));

    const std::vector<UsbBus> busses = api().getBusses();
    ASSERT_EQ(busses.size(), 1u);
    ASSERT_EQ(busses[0].devices.size(), 2u);
    EXPECT_EQ(busses[0].devices[0].address, 3);
    EXPECT_EQ(busses[0].devices[1].address, 5);
}

TEST_F(LibusbApiTest, OpensAListedDeviceAndClosesIt)
{
    addDevice(1, 2, 0x1002, 0x6666);
    ASSERT_EQ(listedDevices(), 1);

    UsbDevHandle* handle = nullptr;
    EXPECT_EQ(api().open(api().getBusses()[0].devices[0], handle), 0);
    ASSERT_NE(handle, nullptr);
    // The handle keeps its device alive when later scans let go of the list it came from.
    for (int scan = 0; scan < 3; ++scan)
        api().findDevices();
    EXPECT_EQ(api().close(handle), 0);
}

TEST_F(LibusbApiTest, DoesNotOpenADeviceFromAnEarlierScan)
{
    const std::string gone = addDevice(1, 2, 0x1002, 0x6666);
    ASSERT_EQ(listedDevices(), 1);
    const UsbDevice earlier = api().getBusses()[0].devices[0];
    unplug(gone);
    ASSERT_TRUE(waitUntil([&] { return listedDevices() == 0; }));

    UsbDevHandle* handle = reinterpret_cast<UsbDevHandle*>(&handle);
    EXPECT_EQ(api().open(earlier, handle), -19);
    EXPECT_EQ(handle, nullptr);

    // Nor anything else it did not list: libusb would take it for a device and crash.
    std::array<unsigned char, 4096> notADevice;
    notADevice.fill(0xA5);
    UsbDevice forged = earlier;
    forged.native = notADevice.data();
    EXPECT_EQ(api().open(forged, handle), -19);
    EXPECT_EQ(handle, nullptr);
}

TEST_F(LibusbApiTest, AFailedOpenGivesTheErrnoAndNoHandle)
{
    addDevice(1, 2, 0x1002, 0x6666);
    ASSERT_EQ(listedDevices(), 1);
    // The device node vanishes between the scan and the open, as on an unplug.
    ASSERT_EQ(unlink(devNode(1, 2).c_str()), 0);

    UsbDevHandle* handle = reinterpret_cast<UsbDevHandle*>(&handle);
    EXPECT_EQ(api().open(api().getBusses()[0].devices[0], handle), -19);
    EXPECT_EQ(handle, nullptr);
}

TEST_F(LibusbApiTest, ScansRepeatedForLongDoNotGrowTheHeap)
{
    for (int address = 2; address < 8; ++address)
        addDevice(1, address, 0x1234, static_cast<std::uint16_t>(address));
    ASSERT_EQ(listedDevices(), 6);

    // The worker scans every 20 ms while the device is away: 5000 scans is under two minutes.
    const std::size_t before = mallinfo2().uordblks;
    for (int scan = 0; scan < 5000; ++scan) {
        api().findBusses();
        api().findDevices();
    }
    const std::size_t after = mallinfo2().uordblks;

    // A list kept per scan would be 10000 × 56 bytes; the allowance is for allocator noise.
    EXPECT_LT(after, before + 16 * 1024) << "grew by " << (after - before) << " bytes";
}

TEST(LibusbApiWithoutInitTest, ScansFailAndListNothing)
{
    LibusbApi api;
    EXPECT_LT(api.findBusses(), 0);
    EXPECT_LT(api.findDevices(), 0);
    EXPECT_TRUE(api.getBusses().empty());
    UsbDevHandle* handle = nullptr;
    EXPECT_LT(api.open(UsbDevice{}, handle), 0);
    EXPECT_EQ(handle, nullptr);
}
} // namespace

// The preload must be in place before the program starts, so a program started without it
// starts itself again with it (once: QUELLON_PRELOAD_TRIED stops a loop).
int main(int argc, char** argv)
{
    if (!umockdevPreloaded() && !std::getenv("QUELLON_PRELOAD_TRIED")) {
        std::string preload = kPreload;
        if (const char* others = std::getenv("LD_PRELOAD"))
            preload += std::string(":") + others;
        setenv("LD_PRELOAD", preload.c_str(), 1);
        setenv("QUELLON_PRELOAD_TRIED", "1", 1);
        // A sanitizer build would refuse to start with another library ahead of its runtime.
        setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 0);
        execv("/proc/self/exe", argv);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
