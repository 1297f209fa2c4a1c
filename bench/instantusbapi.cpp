/*
 * Plays a device without hardware: the scan lists one device, opening it gives a dummy handle, and
 * reads repeat one block, held back only when a rate is set.
 */
#include "bench/instantusbapi.h"

#include "device/usbdeviceconstants.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace
{
// Only its address is used, as a handle that is not null.
int handleToken = 0;
}

InstantUsbApi::InstantUsbApi(QByteArray block, double bytesPerSecond)
    : block_(std::move(block)), bytesPerSecond_(bytesPerSecond)
{
}

std::vector<UsbBus> InstantUsbApi::getBusses()
{
    UsbDevice device;
    device.busNumber = 1;
    device.address = 2;
    device.idVendor = quellon::kVendorId;
    device.idProduct = quellon::kProductId;
    device.portPath = "1-1";
    return {UsbBus{1, {device}}};
}

int InstantUsbApi::open(const UsbDevice&, UsbDevHandle*& handle)
{
    handle = reinterpret_cast<UsbDevHandle*>(&handleToken);
    return 0;
}

int InstantUsbApi::bulkRead(UsbDevHandle*, int, char* bytes, int size, int)
{
    if (bytesPerSecond_ > 0) {
        // Paced from the first read on, so a late read catches up as a device's buffer would.
        if (start_ == Clock::time_point{})
            start_ = Clock::now();
        // Bytes already given set the due time: at 1.2 MB/s the second 64-byte read waits until
        // about 53 µs after the first.
        const auto due = start_ + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(bytesRead_ / bytesPerSecond_));
        std::this_thread::sleep_until(due);
    }
    // A block longer than size is cut, and the next read starts at its beginning again.
    const int count = std::min<int>(size, int(block_.size()));
    std::memcpy(bytes, block_.constData(), std::size_t(count));
    bytesRead_ += std::uint64_t(count);
    return count;
}

int InstantUsbApi::bulkWrite(UsbDevHandle*, int, const char*, int size, int)
{
    // The hook runs on the writing thread, before the write returns.
    if (writeHook_)
        writeHook_(Clock::now());
    return size;
}
