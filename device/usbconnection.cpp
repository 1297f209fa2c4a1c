/*
 * Finds a matching USB device, claims its interface, then polls it for input and sends it single
 * key bytes. findAndOpen() rescans, closes the old handle and tries the candidates in turn; the
 * first one taken is published in handle_, which the key send loads. handleLifetime_ keeps that
 * handle from being closed or replaced during a key send, while pollInput() works on the handle
 * its caller passes and takes no lock.
 */
#include "device/usbconnection.h"

#include "device/tone.h"
#include "device/usbdeviceconstants.h"

#include <algorithm>
#include <cerrno>
#include <iterator>

using namespace quellon;

UsbConnection::UsbConnection(UsbApi& api, Tone& tone) : api_(api), tone_(tone) {}

int UsbConnection::init()
{
    device_.reset();
    handle_.store(nullptr);
    lastInitError_ = api_.init();
    return lastInitError_;
}

void UsbConnection::setDeviceIds(std::uint16_t vendorId, std::uint16_t productId)
{
    vendorId_ = vendorId;
    productId_ = productId;
}

bool UsbConnection::findAndOpen()
{
    api_.findBusses();
    api_.findDevices();
    // Must come before take(): an old handle to the same device could still hold the interface,
    // and the new claim would fail as busy.
    closeStaleHandle();
    device_.reset();
    bool matched = false;
    int firstError = 0;
    for (const UsbDevice& candidate : candidates()) {
        const int error = take(candidate);
        if (error == 0) {
            lastOpenError_ = 0;
            return true;
        }
        matched = true;
        if (error != -EBUSY && firstError == 0)
            firstError = error;
    }
    // The first error other than busy wins: -EBUSY then -EACCES gives -EACCES. Only busy devices
    // give -EBUSY, and no match at all gives 0.
    lastOpenError_ = firstError != 0 ? firstError : matched ? -EBUSY : 0;
    return false;
}

std::vector<UsbDevice> UsbConnection::candidates()
{
    std::vector<UsbDevice> found;
    for (const UsbBus& bus : api_.getBusses())
        std::copy_if(bus.devices.begin(), bus.devices.end(), std::back_inserter(found),
                     [this](const UsbDevice& device) { return matches(device); });
    // Moves a device on lastPort_ to the end, so the others are tried first: with lastPort_ 1-1,
    // the ports 1-1, 1-2, 1-3 become 1-2, 1-3, 1-1. An empty lastPort_ leaves bus order as it is.
    std::stable_partition(found.begin(), found.end(), [this](const UsbDevice& device) {
        return lastPort_.empty() || device.portPath != lastPort_;
    });
    return found;
}

bool UsbConnection::matches(const UsbDevice& device) const
{
    return device.idVendor == vendorId_ && device.idProduct == productId_ &&
           (port_.empty() || device.portPath == port_);
}

int UsbConnection::take(const UsbDevice& candidate)
{
    UsbDevHandle* opened = nullptr;
    const int error = api_.open(candidate, opened);
    if (!opened)
        return error != 0 ? error : -ENODEV;
    // A configuration that cannot be set is tried anyway; only the claim decides.
    api_.setConfiguration(opened, kConfiguration);
    const int claimed = api_.claimInterface(opened, kInterface);
    if (claimed != 0) {
        // Held by another program, most likely: not ours to reset or poll.
        api_.close(opened);
        return claimed;
    }
    device_ = candidate;
    replaceHandle(opened);
    return 0;
}

bool UsbConnection::close()
{
    std::lock_guard lock(handleLifetime_);
    UsbDevHandle* current = handle_.load();
    // When the close fails, handle_ and device_ stay set, so the connection still counts as open.
    if (!current || api_.close(current) != 0)
        return false;
    handle_.store(nullptr);
    device_.reset();
    return true;
}

void UsbConnection::closeStaleHandle()
{
    // A handle left from a reset or a lost device is stale; closing it returns its descriptor.
    // The lock makes the close wait for a key send that may still be using it.
    std::lock_guard lock(handleLifetime_);
    if (UsbDevHandle* stale = handle_.load()) {
        api_.close(stale);
        handle_.store(nullptr);
    }
}

void UsbConnection::replaceHandle(UsbDevHandle* handle)
{
    std::lock_guard lock(handleLifetime_);
    handle_.store(handle);
}

int UsbConnection::reset()
{
    return api_.reset(handle_.load());
}

int UsbConnection::releaseInterface()
{
    return api_.releaseInterface(handle_.load(), kInterface);
}

int UsbConnection::clearHalt()
{
    return api_.clearHalt(handle_.load(), kEndpointIn);
}

void UsbConnection::stopTransfers()
{
    // Set before the transfers are ended, so that a poll request cut short by the stop already
    // sees the flag and does not beep.
    stopping_.store(true);
    api_.stopTransfers();
}

int UsbConnection::pollInput(UsbDevHandle* handle, Block& buffer)
{
    pollFailureSilent_ = false;
    const int control = api_.controlMsg(handle, kVendorOut, kPollRequest, kEndpointIn, kMaxBlock,
                                        nullptr, 0, kPollTimeoutMs);
    if (control < 0) {
        if (!stopping_.load())
            pollFailureSilent_ = !tone_.beep();
        return control;
    }
    return api_.bulkRead(handle, kEndpointIn, buffer.data(), kMaxBlock, kPollTimeoutMs);
}

std::optional<int> UsbConnection::sendKeyIfConnected(std::uint8_t byte)
{
    // Held until the write has ended, so close() cannot free the handle midway. An empty result
    // means nothing was sent; a failed send gives a negative errno.
    std::lock_guard lock(handleLifetime_);
    UsbDevHandle* current = handle_.load();
    if (!connected_.load() || !current)
        return std::nullopt;
    return sendKey(current, byte);
}

int UsbConnection::sendKey(UsbDevHandle* handle, std::uint8_t byte)
{
    // The byte goes out even when the control request failed; only the write's result tells
    // whether the device took it.
    api_.controlMsg(handle, kVendorOut, kKeyRequest, kEndpointOut, 0, nullptr, 0,
                    kKeyControlTimeoutMs);
    const char data = static_cast<char>(byte);
    return api_.bulkWrite(handle, kEndpointOut, &data, 1, kKeyWriteTimeoutMs);
}
