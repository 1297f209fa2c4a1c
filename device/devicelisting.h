#pragma once

#include "device/usbapi.h"

#include <cstdint>
#include <string>
#include <vector>

// One matching device as a listing shows it: where it is, whether a terminal could take it, and
// its serial number.
struct DeviceListing {
    enum class State {
        Free,       // its interface could be claimed
        Busy,       // another program holds its interface
        Unavailable // it could not be opened or claimed for another reason (error)
    };

    UsbDevice device;
    State state = State::Free;
    int error = 0; // Unavailable: the negative errno (-EACCES: no permission)
    std::string serial;
};

// Every device with vendorId/productId in bus order. Each is opened and its interface claimed
// and released at once, which changes nothing on the device: its configuration is left as it
// is, and no request reaches it. The api must have been started (init()).
std::vector<DeviceListing> listDevices(UsbApi& api, std::uint16_t vendorId,
                                       std::uint16_t productId);
