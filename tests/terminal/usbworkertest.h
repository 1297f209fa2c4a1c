/*
 * Fixture for tests that run a real UsbWorker thread against a scripted USB interface. The worker
 * talks to a UsbConnection built on the fake, and its output lands in a recording window. A test
 * scripts the fake, calls start(), waits for polls or statuses, and then compares what was
 * recorded.
 */
#pragma once

#include "device/usbconnection.h"
#include "device/usbdeviceconstants.h"
#include "terminal/usbworker.h"
#include "tests/fakes/countingtone.h"
#include "tests/fakes/fakeusbapi.h"
#include "tests/fakes/waituntil.h"
#include "tests/terminal/recordingwindow.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

// The worker against the scripted fake device, its window a recording one.
namespace usbworkertest
{
using namespace std::chrono_literals;
using Op = FakeUsbApi::Op;
using Call = FakeUsbApi::Call;

inline bool isPollRequest(const Call& call)
{
    // The operation is tested first because other calls may carry fewer arguments, for which at(1)
    // would throw.
    return call.op == Op::ControlMsg && call.args.at(1) == quellon::kPollRequest;
}

inline int countPolls(const std::vector<Call>& calls)
{
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), isPollRequest));
}

inline const UsbDevice kDevice = FakeUsbApi::device(quellon::kVendorId, quellon::kProductId, 1, 5);

class UsbWorkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A silent device's read takes a little while, as a real time-out does.
        usb.setReadTimeoutDelay(2ms);
        connection.init();
    }

    void TearDown() override { EXPECT_TRUE(stop()); }

    void start(UsbWorker::Timing timing = {})
    {
        worker =
            std::make_unique<UsbWorker>(connection, window, window, nullptr, std::move(timing));
        worker->start();
    }

    bool stop(unsigned long timeoutMs = 3000)
    {
        // Lets TearDown() call this again after a test has already stopped the worker, or never
        // started one.
        if (!worker)
            return true;
        worker->requestInterruption();
        const bool ended = worker->wait(timeoutMs);
        // A worker that is still running is kept, since destroying a running QThread is fatal.
        if (ended)
            worker.reset();
        return ended;
    }

    // Waits until at least n more polls have been made than now.
    bool waitForPolls(int n)
    {
        // Counts from now: with 7 polls recorded, n = 3 waits for the tenth.
        const int target = countPolls(usb.calls()) + n;
        return usb.waitFor([&](const auto& calls) { return countPolls(calls) >= target; });
    }

    // Unlike waitForPolls(), n is the total since the window was made.
    bool waitForStatusCount(int n)
    {
        return waitUntil([&] { return window.statuses().size() >= n; });
    }

    FakeUsbApi usb;
    CountingTone tone;
    UsbConnection connection{usb, tone};
    RecordingWindow window;
    // Declared last, so it is destroyed before the connection and window it was given.
    std::unique_ptr<UsbWorker> worker;
};

} // namespace usbworkertest
