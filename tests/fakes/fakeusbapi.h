#pragma once

#include "device/usbapi.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// A scripted UsbApi: it returns the devices and results a test gives it and records every call.
// Thread-safe, so the worker, the key thread and the test may all use it at once.
class FakeUsbApi : public UsbApi
{
public:
    enum class Op {
        Init,
        FindBusses,
        FindDevices,
        GetBusses,
        Open,
        Close,
        SetConfiguration,
        ClaimInterface,
        ReleaseInterface,
        ControlMsg,
        BulkRead,
        BulkWrite,
        ClearHalt,
        Reset,
        StopTransfers,
    };

    struct Call {
        Op op;
        std::uintptr_t handle = 0; // 0 where the call takes none
        std::vector<int> args;     // the call's integer arguments in order, without the handle
        std::string data;          // bytes written, or bytes returned by a read
        int result = 0;
    };

    // A present device with the given ids at bus/address; native is filled in by the fake.
    static UsbDevice device(std::uint16_t vendor, std::uint16_t product, std::uint8_t bus = 1,
                            std::uint8_t address = 2);

    // The devices present from now on; handles opened before on a device no longer present
    // fail every call with -ENODEV, as the kernel makes them fail after an unplug.
    void setBusses(std::vector<UsbBus> busses);
    void plug(const UsbDevice& device);
    void unplug();

    // The next call of op returns result (for BulkRead: copies bytes and returns their count).
    void pushResult(Op op, int result);
    void pushRead(const std::string& bytes);
    // When no read is queued: return this block on every read (empty: time out with -110).
    void setStreaming(const std::string& block);
    // How long a read that times out takes, so a silent device does not spin the worker.
    void setReadTimeoutDelay(std::chrono::milliseconds delay);
    // Runs inside every bulkRead before it answers (without the fake's lock held).
    void setReadHook(std::function<void()> hook);

    std::vector<Call> calls() const;
    std::vector<Call> calls(Op op) const;
    int count(Op op) const;
    // The bytes of every write that succeeded, in order: what the device took.
    std::string bytesTaken() const;
    std::vector<std::uintptr_t> openHandles() const;
    // Blocks until pred(calls) holds or the timeout passes; returns whether it held.
    bool waitFor(const std::function<bool(const std::vector<Call>&)>& pred,
                 std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    int init() override;
    int findBusses() override;
    int findDevices() override;
    std::vector<UsbBus> getBusses() override;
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
    // From then on every control and bulk transfer fails with -EINTR.
    void stopTransfers() override;

private:
    struct Scripted {
        int result;
        std::string bytes;
    };

    // Records the call and returns its result: -EINTR for a transfer once transfers are stopped,
    // else a queued one, else -ENODEV for a handle of an unplugged device (except for Close),
    // else fallback.
    int answer(Op op, UsbDevHandle* handle, std::vector<int> args, int fallback,
               std::string data = {});
    bool isLiveLocked(std::uintptr_t handle) const;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<UsbBus> busses_;
    std::map<Op, std::deque<Scripted>> queued_;
    std::map<std::uintptr_t, int> handleGeneration_; // open handles and the plug they belong to
    int generation_ = 0;
    std::uintptr_t nextHandle_ = 1;
    std::string streaming_;
    std::chrono::milliseconds readTimeoutDelay_{0};
    std::function<void()> readHook_;
    bool transfersStopped_ = false;
    std::vector<Call> calls_;
};
