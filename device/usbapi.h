#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An open device. Opaque above the UsbApi that gave it out; each implementation casts its own.
struct UsbDevHandle;

// One device as a bus scan sees it.
struct UsbDevice {
    std::uint8_t busNumber = 0;
    std::uint8_t address = 0;
    std::uint16_t idVendor = 0;
    std::uint16_t idProduct = 0;
    // Where it is plugged in, as Linux names it: bus, then the port on each hub ("1-1.2"). Stays
    // the same across unplug and replug in the same port, where the address changes.
    std::string portPath;
    // Lets the implementation that listed the device find it again in open().
    const void* native = nullptr;
};

struct UsbBus {
    std::uint8_t number = 0;
    std::vector<UsbDevice> devices;
};

// The dozen USB calls the terminal makes, in the libusb-0.1 vocabulary: every call returns a byte
// count or 0 on success and a negative errno value on failure. Calls on one handle may come from
// two threads at once (the poll and the key send).
class UsbApi
{
public:
    virtual ~UsbApi() = default;

    // 0, or a negative errno when USB cannot be used at all; it may be called again to retry.
    virtual int init() = 0;
    // Refresh the bus and device lists; getBusses() then returns what is present now.
    virtual int findBusses() = 0;
    virtual int findDevices() = 0;
    // Busses in bus order, devices in device order within each bus.
    virtual std::vector<UsbBus> getBusses() = 0;

    // The device's serial number string as the system read it when the device was plugged in,
    // without asking the device; empty where it has none.
    virtual std::string serialNumber(const UsbDevice& device) = 0;

    // Returns 0 and sets handle, or a negative errno and leaves handle null.
    virtual int open(const UsbDevice& device, UsbDevHandle*& handle) = 0;
    virtual int close(UsbDevHandle* handle) = 0;

    virtual int setConfiguration(UsbDevHandle* handle, int configuration) = 0;
    virtual int claimInterface(UsbDevHandle* handle, int interface) = 0;
    virtual int releaseInterface(UsbDevHandle* handle, int interface) = 0;

    virtual int controlMsg(UsbDevHandle* handle, int requestType, int request, int value, int index,
                           char* bytes, int size, int timeoutMs) = 0;
    virtual int bulkRead(UsbDevHandle* handle, int endpoint, char* bytes, int size,
                         int timeoutMs) = 0;
    virtual int bulkWrite(UsbDevHandle* handle, int endpoint, const char* bytes, int size,
                          int timeoutMs) = 0;
    virtual int clearHalt(UsbDevHandle* handle, unsigned endpoint) = 0;
    virtual int reset(UsbDevHandle* handle) = 0;

    // Ends every transfer in progress (control, bulk) at once with -EINTR (a read that had bytes
    // already returns them), and every later one before it starts: the terminal is closing. A
    // reset cannot be ended this way.
    virtual void stopTransfers() = 0;
};
