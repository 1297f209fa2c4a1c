#pragma once

#include "device/libusbtransfers.h"
#include "device/usbapi.h"

#include <mutex>
#include <vector>

struct libusb_context;
struct libusb_device;
struct libusb_transfer;

// The UsbApi on libusb-1.0: the only code that calls libusb. It owns a libusb context and a
// snapshot of the device list, taken by findBusses()/findDevices() and kept referenced until the
// next one, so that UsbDevice::native stays valid for open(). Handles are libusb device handles;
// the calls on one handle may come from two threads at once. Control and bulk transfers run
// asynchronously underneath, so that stopTransfers() can end them.
class LibusbApi : public UsbApi
{
public:
    LibusbApi() = default;
    ~LibusbApi() override;
    LibusbApi(const LibusbApi&) = delete;
    LibusbApi& operator=(const LibusbApi&) = delete;

    int init() override;
    // Both take a new snapshot; they return the number of busses or devices in it, or a negative
    // errno when the list cannot be read.
    int findBusses() override;
    int findDevices() override;
    std::vector<UsbBus> getBusses() override;
    // Read from sysfs, where the kernel keeps it; no request reaches the device.
    std::string serialNumber(const UsbDevice& device) override;

    // A device that is not in the current snapshot gives -ENODEV: its libusb_device may be gone.
    int open(const UsbDevice& device, UsbDevHandle*& handle) override;
    int close(UsbDevHandle* handle) override;

    int setConfiguration(UsbDevHandle* handle, int configuration) override;
    int claimInterface(UsbDevHandle* handle, int interface) override;
    int releaseInterface(UsbDevHandle* handle, int interface) override;

    int controlMsg(UsbDevHandle* handle, int requestType, int request, int value, int index,
                   char* bytes, int size, int timeoutMs) override;
    int bulkRead(UsbDevHandle* handle, int endpoint, char* bytes, int size, int timeoutMs) override;
    int bulkWrite(UsbDevHandle* handle, int endpoint, const char* bytes, int size,
                  int timeoutMs) override;
    int clearHalt(UsbDevHandle* handle, unsigned endpoint) override;
    int reset(UsbDevHandle* handle) override;
    void stopTransfers() override;

private:
    int refresh();
    void freeSnapshot();
    bool isListed(const libusb_device* device) const;
    int bulkTransfer(UsbDevHandle* handle, int endpoint, unsigned char* bytes, int size,
                     int timeoutMs);
    // Runs transfer to its end and frees it; returns its libusb status (or error) and the bytes
    // it moved.
    int runTransfer(libusb_transfer* transfer, int& transferred);

    libusb_context* context_ = nullptr;
    int initResult_ = 0;
    // Guards the snapshot; scans and opens may come from another thread than the owner's.
    mutable std::mutex snapshotMutex_;
    libusb_device** list_ = nullptr;
    std::vector<UsbBus> busses_;
    LibusbTransfers transfers_;
};
