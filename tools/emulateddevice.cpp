#include "tools/emulateddevice.h"

#include "device/usbdeviceconstants.h"
#include "tools/usbfsresponder.h"

#include <cstdio>
#include <dlfcn.h>
#include <stdexcept>
#include <umockdev.h>

using namespace quellon;

namespace
{

// A bus numbers its devices 1 to 127; 1 is the root hub's.
constexpr int kFirstDeviceNumber = 2;
constexpr int kLastDeviceNumber = 127;

// Where the device sits in sysfs: port 1 of bus 1, the same place after every replug.
constexpr const char* kSysfsPath = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1";

// Device, configuration, interface and the two bulk endpoints (64-byte packets, full speed), as
// the kernel serves them in sysfs "descriptors" and libusb-1.0 parses them.
constexpr std::uint8_t kDescriptors[] = {
    0x12, 0x01, 0x00, 0x02, 0xff, 0x00, 0x00, 0x40, 0x02, 0x10, 0x66, 0x66, 0x00,
    0x01, 0,    0,    0,    1,    0x09, 0x02, 0x20, 0x00, 0x01, 0x01, 0x00, 0x80,
    0x32, 0x09, 0x04, 0x00, 0x00, 0x02, 0xff, 0x00, 0x00, 0x00, 0x07, 0x05, 0x81,
    0x02, 0x40, 0x00, 0x00, 0x07, 0x05, 0x02, 0x02, 0x40, 0x00, 0x00,
};

std::string nodeName(int deviceNumber)
{
    char name[32];
    std::snprintf(name, sizeof name, "bus/usb/001/%03d", deviceNumber);
    return name;
}

// The device as umockdev-record would describe it; "dev" lets umockdev remove the node again.
std::string sysfsRecord(int deviceNumber)
{
    const std::string number = std::to_string(deviceNumber);
    std::string hex;
    for (std::uint8_t byte : kDescriptors) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", byte);
        hex += digits;
    }
    return std::string("P: ") + (kSysfsPath + 4) + "\n" + "N: " + nodeName(deviceNumber) + "\n" +
           "E: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: DRIVER=usb\n" + "E: DEVNAME=/dev/" +
           nodeName(deviceNumber) + "\n" +
           "E: BUSNUM=001\nE: DEVNUM=" + nodeName(deviceNumber).substr(12) + "\n" +
           "E: PRODUCT=1002/6666/100\nE: TYPE=255/0/0\n" + "A: busnum=1\\n\nA: devnum=" + number +
           "\\n\nA: speed=12\\n\n" + "A: bConfigurationValue=1\\n\nA: bDeviceClass=ff\\n\n" +
           "A: idVendor=1002\\n\nA: idProduct=6666\\n\n" +
           "A: dev=189:" + std::to_string(deviceNumber - 1) + "\\n\n" + "H: descriptors=" + hex +
           "\n";
}

void check(gboolean ok, GError* error, const char* what)
{
    if (ok)
        return;
    const std::string message = std::string(what) + ": " + (error ? error->message : "failed");
    g_clear_error(&error);
    throw std::runtime_error(message);
}

} // namespace

EmulatedDevice::EmulatedDevice()
    : handler_(UsbfsResponder::newHandler(behaviour_, record_)), testbed_(umockdev_testbed_new())
{
}

EmulatedDevice::~EmulatedDevice()
{
    UsbfsResponder::shutDown(handler_);
    g_object_unref(testbed_);
    g_object_unref(handler_);
}

bool EmulatedDevice::preloadActive()
{
    // umockdev_in_mock_environment() also wants a testbed to exist; this asks only whether
    // the library is loaded, so a program can check before it makes one.
    void* loaded = dlopen(kPreloadLibrary, RTLD_LAZY | RTLD_NOLOAD);
    if (loaded)
        dlclose(loaded);
    return loaded != nullptr;
}

int EmulatedDevice::plugIn()
{
    const int number = lastDeviceNumber_ =
        lastDeviceNumber_ >= kLastDeviceNumber ? kFirstDeviceNumber : lastDeviceNumber_ + 1;
    GError* error = nullptr;
    // The handler is in place before the node appears, so an open right after "add" works.
    if (attached_.insert(number).second)
        check(umockdev_testbed_attach_ioctl(testbed_, ("/dev/" + nodeName(number)).c_str(),
                                            handler_, &error),
              error, "attach the usbfs handler");
    behaviour_.setPresent(number);
    check(umockdev_testbed_add_from_string(testbed_, sysfsRecord(number).c_str(), &error), error,
          "add the device");
    umockdev_testbed_uevent(testbed_, kSysfsPath, "add");
    return number;
}

void EmulatedDevice::unplug()
{
    if (deviceNumber() == 0)
        return;
    behaviour_.setPresent(0);
    // Removing the device sends no uevent of its own; without one libusb keeps listing it.
    umockdev_testbed_uevent(testbed_, kSysfsPath, "remove");
    umockdev_testbed_remove_device(testbed_, kSysfsPath);
}

std::string EmulatedDevice::rootDir() const
{
    gchar* root = umockdev_testbed_get_root_dir(testbed_);
    std::string dir = root;
    g_free(root);
    return dir;
}

void EmulatedDevice::deliver(std::string_view bytes)
{
    behaviour_.deliver({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

void EmulatedDevice::setStreaming(std::vector<std::uint8_t> packet, bool numbered)
{
    behaviour_.setStreaming(std::move(packet), numbered);
}

void EmulatedDevice::setOutListener(DeviceBehaviour::OutListener listener)
{
    behaviour_.setOutListener(std::move(listener));
}
