#include "device/libusbapi.h"

#include "device/libusberrno.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <libusb.h>
#include <map>
#include <string>
#include <vector>

namespace
{
libusb_device_handle* nativeHandle(UsbDevHandle* handle)
{
    return reinterpret_cast<libusb_device_handle*>(handle);
}

// Linux's name for where the device is plugged in: "1-1.2" is port 2 of the hub in port 1 of
// bus 1. A root hub has no port; it is named as sysfs names it.
std::string portPathOf(libusb_device* device)
{
    std::uint8_t ports[8];
    const int depth = libusb_get_port_numbers(device, ports, std::size(ports));
    const std::string bus = std::to_string(libusb_get_bus_number(device));
    if (depth <= 0)
        return "usb" + bus;
    std::string path = bus + "-";
    for (int level = 0; level < depth; ++level)
        path += (level ? "." : "") + std::to_string(ports[level]);
    return path;
}

UsbDevice describe(libusb_device* device)
{
    libusb_device_descriptor descriptor{};
    // Served from the descriptors read at enumeration: it does no I/O and cannot fail.
    libusb_get_device_descriptor(device, &descriptor);
    UsbDevice described;
    described.busNumber = libusb_get_bus_number(device);
    described.address = libusb_get_device_address(device);
    described.idVendor = descriptor.idVendor;
    described.idProduct = descriptor.idProduct;
    described.portPath = portPathOf(device);
    described.native = device;
    return described;
}

// The libusb error a synchronous call would have returned for a transfer that ended so. A
// cancelled transfer was ended by stopTransfers().
int errorOf(libusb_transfer_status status)
{
    switch (status) {
    case LIBUSB_TRANSFER_COMPLETED:
        return 0;
    case LIBUSB_TRANSFER_TIMED_OUT:
        return LIBUSB_ERROR_TIMEOUT;
    case LIBUSB_TRANSFER_STALL:
        return LIBUSB_ERROR_PIPE;
    case LIBUSB_TRANSFER_NO_DEVICE:
        return LIBUSB_ERROR_NO_DEVICE;
    case LIBUSB_TRANSFER_OVERFLOW:
        return LIBUSB_ERROR_OVERFLOW;
    case LIBUSB_TRANSFER_CANCELLED:
        return LIBUSB_ERROR_INTERRUPTED;
    default:
        return LIBUSB_ERROR_IO;
    }
}

// libusb lists devices in no stated order; the scan must see them in bus, then address order.
std::vector<UsbBus> groupByBus(libusb_device* const* list)
{
    std::map<std::uint8_t, std::vector<UsbDevice>> byBus;
    for (libusb_device* const* device = list; *device; ++device) {
        const UsbDevice described = describe(*device);
        byBus[described.busNumber].push_back(described);
    }
    std::vector<UsbBus> busses;
    for (auto& [number, devices] : byBus) {
        std::sort(devices.begin(), devices.end(),
                  [](const UsbDevice& a, const UsbDevice& b) { return a.address < b.address; });
        busses.push_back(UsbBus{number, std::move(devices)});
    }
    return busses;
}
} // namespace

LibusbApi::~LibusbApi()
{
    freeSnapshot();
    if (context_)
        libusb_exit(context_);
}

int LibusbApi::init()
{
    if (context_)
        return 0;
    initResult_ = libusbErrorToErrno(libusb_init(&context_));
    if (initResult_ != 0)
        context_ = nullptr;
    return initResult_;
}

int LibusbApi::findBusses()
{
    const int result = refresh();
    if (result < 0)
        return result;
    std::lock_guard lock(snapshotMutex_);
    return static_cast<int>(busses_.size());
}

int LibusbApi::findDevices()
{
    return refresh();
}

std::vector<UsbBus> LibusbApi::getBusses()
{
    std::lock_guard lock(snapshotMutex_);
    return busses_;
}

int LibusbApi::refresh()
{
    if (!context_)
        return initResult_ != 0 ? initResult_ : -EINVAL;
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(context_, &list);
    if (count < 0)
        return libusbErrorToErrno(static_cast<int>(count));
    std::lock_guard lock(snapshotMutex_);
    freeSnapshot();
    list_ = list;
    busses_ = groupByBus(list_);
    return static_cast<int>(count);
}

void LibusbApi::freeSnapshot()
{
    // Unreferences the devices too; an open handle keeps its own reference to its device.
    if (list_)
        libusb_free_device_list(list_, 1);
    list_ = nullptr;
    busses_.clear();
}

std::string LibusbApi::serialNumber(const UsbDevice& device)
{
    // sysfs names a device by its port path; the file is there only when it has a serial.
    std::ifstream file("/sys/bus/usb/devices/" + device.portPath + "/serial");
    std::string serial;
    std::getline(file, serial);
    return serial;
}

bool LibusbApi::isListed(const libusb_device* device) const
{
    for (libusb_device* const* listed = list_; listed && *listed; ++listed)
        if (*listed == device)
            return true;
    return false;
}

int LibusbApi::open(const UsbDevice& device, UsbDevHandle*& handle)
{
    handle = nullptr;
    std::lock_guard lock(snapshotMutex_);
    auto* native = static_cast<libusb_device*>(const_cast<void*>(device.native));
    if (!native || !isListed(native))
        return -ENODEV;
    libusb_device_handle* opened = nullptr;
    const int result = libusb_open(native, &opened);
    if (result != 0)
        return libusbErrorToErrno(result);
    handle = reinterpret_cast<UsbDevHandle*>(opened);
    return 0;
}

int LibusbApi::close(UsbDevHandle* handle)
{
    libusb_close(nativeHandle(handle));
    return 0;
}

int LibusbApi::setConfiguration(UsbDevHandle* handle, int configuration)
{
    return libusbErrorToErrno(libusb_set_configuration(nativeHandle(handle), configuration));
}

int LibusbApi::claimInterface(UsbDevHandle* handle, int interface)
{
    return libusbErrorToErrno(libusb_claim_interface(nativeHandle(handle), interface));
}

int LibusbApi::releaseInterface(UsbDevHandle* handle, int interface)
{
    return libusbErrorToErrno(libusb_release_interface(nativeHandle(handle), interface));
}

int LibusbApi::controlMsg(UsbDevHandle* handle, int requestType, int request, int value, int index,
                          char* bytes, int size, int timeoutMs)
{
    libusb_transfer* transfer = libusb_alloc_transfer(0);
    if (!transfer)
        return -ENOMEM;
    const bool in = requestType & LIBUSB_ENDPOINT_IN;
    std::vector<unsigned char> buffer(LIBUSB_CONTROL_SETUP_SIZE + std::max(size, 0));
    libusb_fill_control_setup(buffer.data(), static_cast<std::uint8_t>(requestType),
                              static_cast<std::uint8_t>(request), static_cast<std::uint16_t>(value),
                              static_cast<std::uint16_t>(index), static_cast<std::uint16_t>(size));
    if (!in && size > 0)
        std::copy(bytes, bytes + size, buffer.begin() + LIBUSB_CONTROL_SETUP_SIZE);
    libusb_fill_control_transfer(transfer, nativeHandle(handle), buffer.data(), nullptr, nullptr,
                                 static_cast<unsigned>(timeoutMs));
    int transferred = 0;
    const int result = runTransfer(transfer, transferred);
    if (result != 0)
        return libusbErrorToErrno(result);
    if (in)
        std::copy_n(buffer.begin() + LIBUSB_CONTROL_SETUP_SIZE, transferred, bytes);
    return transferred;
}

int LibusbApi::bulkRead(UsbDevHandle* handle, int endpoint, char* bytes, int size, int timeoutMs)
{
    // As libusb-0.1 did, the direction comes from the call, whatever bit 7 of endpoint says.
    return bulkTransfer(handle, endpoint | LIBUSB_ENDPOINT_IN,
                        reinterpret_cast<unsigned char*>(bytes), size, timeoutMs);
}

int LibusbApi::bulkWrite(UsbDevHandle* handle, int endpoint, const char* bytes, int size,
                         int timeoutMs)
{
    // libusb only reads an OUT transfer's buffer; its signature is not const.
    auto* data = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes));
    return bulkTransfer(handle, endpoint & ~LIBUSB_ENDPOINT_IN, data, size, timeoutMs);
}

int LibusbApi::bulkTransfer(UsbDevHandle* handle, int endpoint, unsigned char* bytes, int size,
                            int timeoutMs)
{
    libusb_transfer* transfer = libusb_alloc_transfer(0);
    if (!transfer)
        return -ENOMEM;
    libusb_fill_bulk_transfer(transfer, nativeHandle(handle), static_cast<unsigned char>(endpoint),
                              bytes, size, nullptr, nullptr, static_cast<unsigned>(timeoutMs));
    int transferred = 0;
    const int result = runTransfer(transfer, transferred);
    // Bytes that moved before a time-out or a stop are in the buffer: dropping them would lose
    // data, which a record would miss.
    const bool cutShort = result == LIBUSB_ERROR_TIMEOUT || result == LIBUSB_ERROR_INTERRUPTED;
    if (result == 0 || (cutShort && transferred > 0))
        return transferred;
    return libusbErrorToErrno(result);
}

int LibusbApi::runTransfer(libusb_transfer* transfer, int& transferred)
{
    int result = transfers_.run(context_, transfer);
    transferred = 0;
    if (result == 0) {
        transferred = transfer->actual_length;
        result = errorOf(transfer->status);
    }
    libusb_free_transfer(transfer);
    return result;
}

int LibusbApi::clearHalt(UsbDevHandle* handle, unsigned endpoint)
{
    return libusbErrorToErrno(
        libusb_clear_halt(nativeHandle(handle), static_cast<unsigned char>(endpoint)));
}

int LibusbApi::reset(UsbDevHandle* handle)
{
    return libusbErrorToErrno(libusb_reset_device(nativeHandle(handle)));
}

void LibusbApi::stopTransfers()
{
    transfers_.stopAll();
}
