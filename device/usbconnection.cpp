#include "device/usbconnection.h"

#include "device/tone.h"
#include "device/usbdeviceconstants.h"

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
    closeStaleHandle();
    device_.reset();
    lastOpenError_ = 0;

    for (const UsbBus& bus : api_.getBusses()) {
        for (const UsbDevice& candidate : bus.devices) {
            if (candidate.idVendor != vendorId_ || candidate.idProduct != productId_)
                continue;
            // Only the first match is tried, even if a later one could be opened.
            device_ = candidate;
            UsbDevHandle* opened = nullptr;
            lastOpenError_ = api_.open(candidate, opened);
            replaceHandle(opened);
            return opened != nullptr;
        }
    }
    return false;
}

bool UsbConnection::close()
{
    std::lock_guard lock(handleLifetime_);
    UsbDevHandle* current = handle_.load();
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

int UsbConnection::configure()
{
    // A configuration that cannot be set is tried anyway; only the claim decides.
    api_.setConfiguration(handle_.load(), kConfiguration);
    return api_.claimInterface(handle_.load(), kInterface);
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
