#pragma once

#include "device/usbapi.h"

#include <QByteArray>
#include <atomic>
#include <chrono>
#include <functional>

// A device that is always there and answers at once: every read returns the same 64-byte block,
// as fast as asked or paced to a given rate; every written byte is reported with its time.
class InstantUsbApi : public UsbApi
{
public:
    using Clock = std::chrono::steady_clock;

    // bytesPerSecond 0: no pacing.
    InstantUsbApi(QByteArray block, double bytesPerSecond);

    std::uint64_t bytesRead() const { return bytesRead_.load(); }
    void setWriteHook(std::function<void(Clock::time_point)> hook) { writeHook_ = std::move(hook); }

    int init() override { return 0; }
    void stopTransfers() override {}
    int findBusses() override { return 1; }
    int findDevices() override { return 1; }
    std::vector<UsbBus> getBusses() override;
    std::string serialNumber(const UsbDevice&) override { return {}; }
    int open(const UsbDevice& device, UsbDevHandle*& handle) override;
    int close(UsbDevHandle*) override { return 0; }
    int setConfiguration(UsbDevHandle*, int) override { return 0; }
    int claimInterface(UsbDevHandle*, int) override { return 0; }
    int releaseInterface(UsbDevHandle*, int) override { return 0; }
    int controlMsg(UsbDevHandle*, int, int, int, int, char*, int, int) override { return 0; }
    int bulkRead(UsbDevHandle* handle, int endpoint, char* bytes, int size, int timeoutMs) override;
    int bulkWrite(UsbDevHandle* handle, int endpoint, const char* bytes, int size,
                  int timeoutMs) override;
    int clearHalt(UsbDevHandle*, unsigned) override { return 0; }
    int reset(UsbDevHandle*) override { return 0; }

private:
    const QByteArray block_;
    const double bytesPerSecond_;
    Clock::time_point start_{};
    std::atomic<std::uint64_t> bytesRead_{0};
    std::function<void(Clock::time_point)> writeHook_;
};
