#include "device/libusberrno.h"

#include <cerrno>
#include <libusb.h>

int libusbErrorToErrno(int result)
{
    if (result >= 0)
        return result;
    switch (result) {
    case LIBUSB_ERROR_TIMEOUT:
        return -ETIMEDOUT;
    case LIBUSB_ERROR_PIPE:
        return -EPIPE;
    // libusb-compat says -ENXIO here; -ENODEV is what the poll handling knows as a lost device.
    case LIBUSB_ERROR_NO_DEVICE:
        return -ENODEV;
    case LIBUSB_ERROR_INVALID_PARAM:
        return -EINVAL;
    case LIBUSB_ERROR_ACCESS:
        return -EACCES;
    case LIBUSB_ERROR_BUSY:
        return -EBUSY;
    case LIBUSB_ERROR_NOT_FOUND:
        return -ENOENT;
    case LIBUSB_ERROR_OVERFLOW:
        return -EOVERFLOW;
    case LIBUSB_ERROR_INTERRUPTED:
        return -EINTR;
    case LIBUSB_ERROR_NO_MEM:
        return -ENOMEM;
    case LIBUSB_ERROR_NOT_SUPPORTED:
        return -ENOSYS;
    default: // LIBUSB_ERROR_IO, LIBUSB_ERROR_OTHER and any code a later libusb adds
        return -EIO;
    }
}
