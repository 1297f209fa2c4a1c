#pragma once

#include "device/usbapi.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

class Tone;

// The one connection to the device: finds, opens and closes it and makes the two exchanges the
// terminal has with it. The worker thread scans and polls; the key thread sends on the same
// handle at the same time, which libusb-1.0 allows.
class UsbConnection
{
public:
    using Block = std::array<char, 64>;

    UsbConnection(UsbApi& api, Tone& tone);

    // 0, or the negative errno why USB cannot be used; lastInitError() keeps it.
    int init();
    int lastInitError() const { return lastInitError_; }
    // Scans for the first device with vendorId/productId in bus order and opens it; true when a
    // handle was obtained. A handle recorded earlier is closed first.
    bool findAndOpen();
    // Closes the recorded handle; true when a handle was closed.
    bool close();

    // The calls on the recorded handle, made by the worker, the only thread that closes it.
    // Sets configuration 1 and claims interface 0; the claim's result (-EBUSY: another program
    // holds the interface).
    int configure();
    int reset();
    int releaseInterface();
    int clearHalt();

    // One input poll: a byte count (1 to 64), 0, or a negative errno.
    int pollInput(UsbDevHandle* handle, Block& buffer);
    // Whether the last poll's failed request could not sound its tone, so it must be shown.
    bool pollFailureSilent() const { return pollFailureSilent_; }
    // Ends the transfers in progress and every later one: the terminal is closing. A failed
    // request then no longer beeps.
    void stopTransfers();
    // Sends one character on the recorded handle while connected: the bulk write's result (1 once
    // the device took the byte), or nothing when not connected and nothing was sent.
    std::optional<int> sendKeyIfConnected(std::uint8_t byte);

    bool isConnected() const { return connected_.load(); }
    void setConnected(bool connected) { connected_.store(connected); }
    UsbDevHandle* handle() const { return handle_.load(); }
    const std::optional<UsbDevice>& device() const { return device_; }
    // Result of the last scan's open: 0 (also when nothing matched), or the negative errno.
    int lastOpenError() const { return lastOpenError_; }

    void setDeviceIds(std::uint16_t vendorId, std::uint16_t productId);

private:
    int sendKey(UsbDevHandle* handle, std::uint8_t byte);
    void closeStaleHandle();
    void replaceHandle(UsbDevHandle* handle);

    UsbApi& api_;
    Tone& tone_;
    std::atomic<bool> connected_{false};
    std::atomic<UsbDevHandle*> handle_{nullptr};
    // Held while a key is sent and while the handle is closed or replaced, so that a handle is
    // never closed under a key send. The poll needs no lock: only the worker closes handles.
    std::mutex handleLifetime_;
    std::optional<UsbDevice> device_;
    int lastOpenError_ = 0;
    int lastInitError_ = 0;
    bool pollFailureSilent_ = false;
    std::atomic<bool> stopping_{false};
    std::uint16_t vendorId_ = 0;
    std::uint16_t productId_ = 0;
};
