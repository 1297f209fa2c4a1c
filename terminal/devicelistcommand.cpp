/*
 * Runs the device listing from starting USB to the exit status. init() has to succeed before the
 * devices are listed; the table goes to standard output and failures to standard error, so
 * redirected output holds only the table.
 */
#include "terminal/devicelistcommand.h"

#include "device/devicelisting.h"
#include "device/usbdeviceconstants.h"
#include "files/fileerror.h"
#include "terminal/devicelisttext.h"
#include "terminal/errorline.h"

#include <cstdio>
#include <cstdlib>

int runDeviceListCommand(UsbApi& api, const char* program)
{
    if (const int error = api.init(); error != 0) {
        // init() reports failure as a negative code, while englishErrorReason() is given the
        // positive one.
        printErrorLine(program,
                       QStringLiteral("USB cannot be used: %1").arg(englishErrorReason(-error)));
        return EXIT_FAILURE;
    }
    const std::vector<DeviceListing> listings =
        listDevices(api, quellon::kVendorId, quellon::kProductId);
    if (listings.empty()) {
        printErrorLine(program, QString::asprintf("no device %04x:%04x is plugged in",
                                                  quellon::kVendorId, quellon::kProductId));
        return EXIT_FAILURE;
    }
    std::fputs(deviceListText(listings).toLocal8Bit().constData(), stdout);
    return EXIT_SUCCESS;
}
