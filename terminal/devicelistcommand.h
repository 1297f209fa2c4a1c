#pragma once

class UsbApi;

// --list-devices of both programs: starts USB, prints one line a matching device to standard
// output and returns the exit status: 0, or 1 with one line on standard error when USB cannot be
// used or no device is plugged in. Needs no display.
int runDeviceListCommand(UsbApi& api, const char* program);
