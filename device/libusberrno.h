#pragma once

// Turns a libusb-1.0 result into the libusb-0.1 convention the connection code speaks: a count or
// 0 passes through, a LIBUSB_ERROR_* becomes a negative errno value.
int libusbErrorToErrno(int result);
