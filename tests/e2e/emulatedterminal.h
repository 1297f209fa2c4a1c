#pragma once

#include "device/libusbapi.h"
#include "device/usbconnection.h"
#include "tests/fakes/countingtone.h"
#include "tools/emulateddevice.h"

// The emulated device and the terminal's connection to it through the real libusb-1.0; the tone
// only counts, so nothing is heard. Needs umockdev's preload in this process.
struct EmulatedTerminal {
    EmulatedDevice device;
    LibusbApi api;
    CountingTone tone;
    UsbConnection connection{api, tone};
};
