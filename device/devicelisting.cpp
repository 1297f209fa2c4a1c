/*
 * Lists matching devices by probing each one: it is opened, its interface is claimed and given
 * back, and the first error met decides the state shown.
 */
#include "device/devicelisting.h"

#include "device/usbdeviceconstants.h"

#include <cerrno>

namespace
{

DeviceListing tryDevice(UsbApi& api, const UsbDevice& device)
{
    DeviceListing listing{device, DeviceListing::State::Free, 0, api.serialNumber(device)};
    UsbDevHandle* handle = nullptr;
    int error = api.open(device, handle);
    if (handle) {
        error = api.claimInterface(handle, quellon::kInterface);
        if (error == 0)
            api.releaseInterface(handle, quellon::kInterface);
        api.close(handle);
    } else if (error == 0) {
        // Without a handle nothing was claimed, so an open that reports 0 must still end up as
        // Unavailable, not Free.
        error = -ENODEV;
    }
    if (error == -EBUSY)
        listing.state = DeviceListing::State::Busy;
    else if (error != 0)
        listing.state = DeviceListing::State::Unavailable;
    // Kept for Busy as well, where it is -EBUSY; 0 means the claim succeeded.
    listing.error = error;
    return listing;
}

} // namespace

std::vector<DeviceListing> listDevices(UsbApi& api, std::uint16_t vendorId, std::uint16_t productId)
{
    api.findBusses();
    api.findDevices();
    std::vector<DeviceListing> listings;
    for (const UsbBus& bus : api.getBusses())
        for (const UsbDevice& device : bus.devices)
            if (device.idVendor == vendorId && device.idProduct == productId)
                listings.push_back(tryDevice(api, device));
    return listings;
}
