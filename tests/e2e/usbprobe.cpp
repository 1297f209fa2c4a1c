// quellon-usb-probe [KEY]
// Finds 0x1002:0x6666, sends KEY as the terminal sends a typed character (if given), makes one
// poll as the terminal does and prints the bytes read in hex, or the libusb error. The
// end-to-end tests run it as a separate client process of the emulated device.
#include <cstdio>
#include <libusb.h>

namespace
{

int fail(const char* step, int error)
{
    std::printf("%s: %s\n", step, libusb_error_name(error));
    return 1;
}

int sendKey(libusb_device_handle* handle, unsigned char key)
{
    libusb_control_transfer(handle, 0x40, 1, 0x02, 0, nullptr, 0, 1);
    int written = 0;
    const int result = libusb_bulk_transfer(handle, 0x02, &key, 1, &written, 10);
    return result == 0 ? 0 : fail("write", result);
}

int exchange(libusb_device_handle* handle, const char* key)
{
    int result = libusb_set_configuration(handle, 1);
    if (result == 0)
        result = libusb_claim_interface(handle, 0);
    if (result != 0)
        return fail("claim", result);
    if (key && sendKey(handle, static_cast<unsigned char>(key[0])) != 0)
        return 1;
    result = libusb_control_transfer(handle, 0x40, 0, 0x81, 64, nullptr, 0, 200);
    if (result < 0)
        return fail("control", result);
    unsigned char block[64];
    int read = 0;
    result = libusb_bulk_transfer(handle, 0x81, block, sizeof block, &read, 2000);
    if (result != 0)
        return fail("read", result);
    for (int i = 0; i < read; ++i)
        std::printf("%02x", block[i]);
    std::printf("\n");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    libusb_context* context = nullptr;
    if (const int result = libusb_init(&context); result != 0)
        return fail("init", result);
    libusb_device_handle* handle = libusb_open_device_with_vid_pid(context, 0x1002, 0x6666);
    const char* key = argc > 1 ? argv[1] : nullptr;
    const int status = handle ? exchange(handle, key) : fail("open", LIBUSB_ERROR_NOT_FOUND);
    if (handle)
        libusb_close(handle);
    libusb_exit(context);
    return status;
}
