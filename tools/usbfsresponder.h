#pragma once

#include "tools/interfaceclaims.h"
#include "tools/wireevent.h"

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <umockdev.h>
#include <vector>

class DeviceBehaviour;
class WireRecord;

// Answers the usbfs ioctls of every open handle on the emulated device the way the kernel does,
// with the answers DeviceBehaviour gives. Runs on umockdev's worker thread; a transfer is
// completed when the host reaps, so bytes delivered in the meantime reach a read that waits.
//
// umockdev's worker thread outlives the testbed for a moment, so the responder belongs to its
// handler object and lives as long as the last callback can come.
class UsbfsResponder
{
public:
    // A new umockdev ioctl handler (one reference, for the caller) that answers with a responder.
    static UMockdevIoctlBase* newHandler(DeviceBehaviour& device, WireRecord& record);
    // Stops answering before device and record go: from then on every request fails with
    // ENODEV. Waits for an answer in progress.
    static void shutDown(UMockdevIoctlBase* handler);
    // Whether an open handle holds interface 0 of the device plugged in now.
    static bool interfaceClaimed(UMockdevIoctlBase* handler);

private:
    struct Completion {
        int status = 0;
        std::vector<std::uint8_t> bytes; // IN data, or the OUT bytes accepted
    };
    struct Urb {
        UMockdevIoctlData* data = nullptr; // struct usbdevfs_urb, its buffer resolved as a child
        std::chrono::steady_clock::time_point submitted;
        ControlSetup setup;
        std::optional<Completion> completion;
    };
    // One open file descriptor on a device node: its URBs in the order they were submitted.
    struct Handle {
        int deviceNumber = 0;
        std::deque<Urb> urbs;
        bool reaping = false; // the last reap handed back a URB
    };

    UsbfsResponder(DeviceBehaviour& device, WireRecord& record, UMockdevIoctlBase* handler);
    static UsbfsResponder* of(UMockdevIoctlBase* handler);

    static gboolean onIoctl(UMockdevIoctlBase* base, UMockdevIoctlClient* client, gpointer self);
    static gboolean onEmptyReapDue(gpointer closure);
    static gboolean onHeldResetDue(gpointer closure);
    void answer(UMockdevIoctlClient* client, Handle& handle, unsigned long request);
    void answerSetting(UMockdevIoctlClient* client, const Handle& handle, unsigned long request);
    void submit(UMockdevIoctlClient* client, Handle& handle);
    void discard(UMockdevIoctlClient* client, Handle& handle);
    void reap(UMockdevIoctlClient* client, Handle& handle);
    // Answers later: due runs every intervalMs on umockdev's worker thread until it answers.
    void defer(UMockdevIoctlClient* client, guint intervalMs, GSourceFunc due);
    void finishReset(UMockdevIoctlClient* client, const Handle& handle);
    bool reapCompleted(UMockdevIoctlClient* client, Handle& handle);
    void settle(Handle& handle);
    void release(UMockdevIoctlClient* client, Handle& handle);
    void record(const Handle& handle, WireEvent::Kind kind, int endpoint, int number = 0);
    Handle& handleOf(UMockdevIoctlClient* client);
    void forgetClosedHandles();
    bool present(const Handle& handle) const;
    int emptyReapError(const Handle& handle) const;

    DeviceBehaviour& device_;
    WireRecord& record_;
    UMockdevIoctlBase* handler_ = nullptr; // not a reference: the handler owns this
    // Held while answering and while shutting down.
    std::mutex mutex_;
    bool closed_ = false;
    std::map<UMockdevIoctlClient*, Handle> handles_;
    // Answers that wait (empty reaps out their delay, held resets), and whose they are.
    std::map<GSource*, UMockdevIoctlClient*> deferred_;
    std::set<unsigned long> unknownRequests_;
    InterfaceClaims claims_;
};
