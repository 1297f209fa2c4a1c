#include "tools/emulateddevice.h"

#include "device/usbdeviceconstants.h"
#include "tools/usbfsresponder.h"

#include <dlfcn.h>
#include <umockdev.h>
#include <utility>

using namespace quellon;

namespace
{

// Device, configuration, interface and the two bulk endpoints (64-byte packets, full speed), as
// the kernel serves them in sysfs "descriptors" and libusb-1.0 parses them. Byte 16 is the index
// of the serial number string, set where the device has one.
constexpr std::uint8_t kDescriptors[] = {
    0x12, 0x01, 0x00, 0x02, 0xff, 0x00, 0x00, 0x40, 0x02, 0x10, 0x66, 0x66, 0x00,
    0x01, 0,    0,    0,    1,    0x09, 0x02, 0x20, 0x00, 0x01, 0x01, 0x00, 0x80,
    0x32, 0x09, 0x04, 0x00, 0x00, 0x02, 0xff, 0x00, 0x00, 0x00, 0x07, 0x05, 0x81,
    0x02, 0x40, 0x00, 0x00, 0x07, 0x05, 0x02, 0x02, 0x40, 0x00, 0x00,
};
constexpr std::size_t kSerialIndexAt = 16;

EmulatedBus::Identity identityOf(const EmulatedDevice::Place& place)
{
    EmulatedBus::Identity identity{kVendorId,
                                   kProductId,
                                   0xff,
                                   {std::begin(kDescriptors), std::end(kDescriptors)},
                                   place.serial};
    if (!place.serial.empty())
        identity.descriptors[kSerialIndexAt] = 3;
    return identity;
}

} // namespace

EmulatedDevice::EmulatedDevice()
    : ownBus_(std::make_unique<EmulatedBus>()), bus_(*ownBus_), place_(),
      handler_(UsbfsResponder::newHandler(behaviour_, record_))
{
}

EmulatedDevice::EmulatedDevice(EmulatedBus& bus, Place place)
    : bus_(bus), place_(std::move(place)), handler_(UsbfsResponder::newHandler(behaviour_, record_))
{
}

EmulatedDevice::~EmulatedDevice()
{
    UsbfsResponder::shutDown(handler_);
    // A bus that others share goes on without this device.
    if (!ownBus_)
        unplug();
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
    if (deviceNumber() != 0)
        return deviceNumber();
    // Present before the node appears, so that the first request finds the device there.
    return bus_.plugIn(place_.port, identityOf(place_), handler_,
                       [this](int number) { behaviour_.setPresent(number); });
}

void EmulatedDevice::unplug()
{
    if (deviceNumber() == 0)
        return;
    behaviour_.setPresent(0);
    bus_.unplug(place_.port);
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

bool EmulatedDevice::interfaceClaimed() const
{
    return UsbfsResponder::interfaceClaimed(handler_);
}
