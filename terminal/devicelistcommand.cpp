#include "terminal/devicelistcommand.h"

#include "device/devicelisting.h"
#include "device/usbdeviceconstants.h"
#include "terminal/devicelisttext.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int runDeviceListCommand(UsbApi& api, const char* program)
{
    if (const int error = api.init(); error != 0) {
        std::fprintf(stderr, "%s: USB cannot be used: %s\n", program, std::strerror(-error));
        return EXIT_FAILURE;
    }
    const std::vector<DeviceListing> listings =
        listDevices(api, quellon::kVendorId, quellon::kProductId);
    if (listings.empty()) {
        std::fprintf(stderr, "%s: no device %04x:%04x is plugged in\n", program, quellon::kVendorId,
                     quellon::kProductId);
        return EXIT_FAILURE;
    }
    std::fputs(deviceListText(listings).toLocal8Bit().constData(), stdout);
    return EXIT_SUCCESS;
}
