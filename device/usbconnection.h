#pragma once

#include "device/usbapi.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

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
    // Scans in bus order for the devices with vendorId/productId (only the one in port(), when
    // one is set) and takes the first that is free: opens it, sets configuration 1 and claims
    // interface 0. True when one was taken; a device that cannot be opened or claimed (another
    // program holds it) is closed again and skipped. A handle recorded earlier is closed first.
    // A device in the port set by tryLast() is tried after every other.
    bool findAndOpen();
    // Closes the recorded handle; true when a handle was closed.
    bool close();

    // The calls on the recorded handle, made by the worker, the only thread that closes it.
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
    // Why the last scan took no device: 0 when none matched, -EBUSY when every match was held
    // by another program, else the negative errno of the first that could not be taken.
    int lastOpenError() const { return lastOpenError_; }

    void setDeviceIds(std::uint16_t vendorId, std::uint16_t productId);
    // The port path a scan keeps to ("1-1.2"); empty: any port. Set by the worker's thread
    // only, or before it starts.
    void setPort(std::string port) { port_ = std::move(port); }
    const std::string& port() const { return port_; }
    // The port whose device a scan tries only when no other is free ("" for none): the one just
    // lost to another program, which may be between its own reset and opening and so look free.
    void tryLast(std::string port) { lastPort_ = std::move(port); }

private:
    bool matches(const UsbDevice& device) const;
    // The devices a scan may take, in bus order, but the one in the port to try last at the end.
    std::vector<UsbDevice> candidates();
    // Opens, configures and claims candidate; 0 and the handle recorded, or the negative errno.
    int take(const UsbDevice& candidate);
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
    std::string port_;
    std::string lastPort_;
};
