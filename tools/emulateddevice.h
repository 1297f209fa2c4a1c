#pragma once

#include "tools/devicebehaviour.h"
#include "tools/emulatedbus.h"
#include "tools/wirerecord.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct _UMockdevIoctlBase;

// The device 0x1002:0x6666 in a port of an emulated USB (umockdev): its sysfs entry and
// /dev/bus/usb node for libusb-1.0 to find, and its usbfs ioctls answered here. A client sees it
// when it runs under umockdev's preload (LD_PRELOAD=libumockdev-preload.so.0) with
// UMOCKDEV_DIR=rootDir(); the client may be this process or another one. Every method may be
// called from any thread.
class EmulatedDevice
{
public:
    // Where the device is plugged in and the serial number it reports (empty: none).
    struct Place {
        std::string port = "1-1";
        std::string serial;
    };

    // On a bus of its own, in port 1-1 of bus 1, without a serial number.
    EmulatedDevice();
    // In a port of a bus that other devices share; the bus must outlive the device.
    EmulatedDevice(EmulatedBus& bus, Place place);
    ~EmulatedDevice();
    EmulatedDevice(const EmulatedDevice&) = delete;
    EmulatedDevice& operator=(const EmulatedDevice&) = delete;

    static constexpr const char* kPreloadLibrary = "libumockdev-preload.so.0";

    // Whether this process runs under umockdev's preload, so that its libusb sees the testbed.
    // The emulator needs it too: umockdev looks devices up through libudev to send uevents.
    static bool preloadActive();

    // Puts the device into its port with a new device number (2, 3, ... 127, then 2 again, as a
    // bus wraps its addresses) and announces it with an "add" uevent; returns the number.
    int plugIn();
    // Announces the removal and takes the device off the bus: transfers in flight end with
    // LIBUSB_ERROR_NO_DEVICE, every other call on an open handle fails so, and the queue is lost.
    void unplug();
    // The device number on the bus, 0 while unplugged.
    int deviceNumber() const { return behaviour_.present(); }
    // The testbed's root, the UMOCKDEV_DIR a client process needs.
    std::string rootDir() const { return bus_.rootDir(); }
    const Place& place() const { return place_; }

    // Bytes for endpoint 0x81, sent in packets of up to 64 bytes, one per read. With nothing
    // queued the device stays silent: reads time out.
    void deliver(std::span<const std::uint8_t> bytes) { behaviour_.deliver(bytes); }
    void deliver(std::string_view bytes);
    // While not empty, every read with nothing queued gets this packet at once; numbered, its
    // first eight bytes count the packets streamed before it, in hex.
    void setStreaming(std::vector<std::uint8_t> packet, bool numbered = false);
    // Halts 0x81 until the host clears the halt: reads fail with LIBUSB_ERROR_PIPE.
    void stallIn() { behaviour_.stallIn(); }
    // While set, the poll's control request is never answered and times out.
    void setPollUnanswered(bool unanswered) { behaviour_.setPollUnanswered(unanswered); }
    // While set, a port reset does not end: the host's reset call waits until it is lifted, or
    // ends with LIBUSB_ERROR_NOT_FOUND if the device is unplugged meanwhile. Lift it before the
    // client that resets is stopped, or that client waits for ever.
    void holdResets(bool held) { behaviour_.holdResets(held); }
    // While set, the transfers in flight never end: not by an answer, a time-out, a cancel or an
    // unplug (the host missed the device's going). Lifting it lets them end as they would have.
    void setTransfersNeverEnd(bool never) { behaviour_.setTransfersNeverEnd(never); }
    // While set, another program (not a client here) wants interface 0 and holds it whenever no
    // open handle does: at once if it is free, else the moment its holder releases it, closes or
    // loses the device; after a replug before any client. A claim or SET_CONFIGURATION of a
    // client then answers EBUSY, as the kernel's usbfs does. Clearing it lets the interface go.
    void setClaimedElsewhere(bool claimed) { behaviour_.setClaimedElsewhere(claimed); }
    bool claimedElsewhere() const { return behaviour_.claimedElsewhere(); }
    // Whether an open handle of a client holds interface 0 now.
    bool interfaceClaimed() const;
    // Gets the bytes of every OUT transfer (on umockdev's thread; it may call deliver()).
    void setOutListener(DeviceBehaviour::OutListener listener);

    WireRecord& record() { return record_; }

private:
    std::unique_ptr<EmulatedBus> ownBus_; // only when the device has its bus to itself
    EmulatedBus& bus_;
    const Place place_;
    DeviceBehaviour behaviour_;
    WireRecord record_;
    _UMockdevIoctlBase* handler_ = nullptr; // answers the usbfs ioctls, see UsbfsResponder
};
