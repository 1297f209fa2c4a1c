#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class EmulatedDevice;

// What the demo device sends: a short script of text lines with pauses long enough for the
// terminal's separators, a line in Windows-1251, log levels in ANSI colours, columns by TAB, a
// burst of lines with values at once, a burst of binary for the Hex view, then a reading with
// values every few seconds. It starts at the device's first poll, so the pauses are seen as
// scripted. Runs on the thread-default GLib main context.
class DemoSample
{
public:
    struct Step {
        unsigned pauseMs = 0; // before the bytes are delivered
        std::vector<std::uint8_t> bytes;
    };

    explicit DemoSample(EmulatedDevice& device);
    ~DemoSample();
    DemoSample(const DemoSample&) = delete;
    DemoSample& operator=(const DemoSample&) = delete;

    static std::vector<Step> script();
    // The reading sent every few seconds once the script is done; count starts at 1.
    static std::vector<std::uint8_t> reading(unsigned count);
    // (Re)starts from the script's first step, at the first poll from now on.
    void start();
    // Sends nothing more until started again (an unplugged device).
    void stop();

private:
    static int onWaitingForPoll(void* self);
    static int onStepDue(void* self);
    static int onReadingDue(void* self);
    void scheduleNextStep();

    EmulatedDevice& device_;
    const std::vector<Step> script_;
    std::size_t next_ = 0;
    unsigned reading_ = 0;
    std::size_t recordFrom_ = 0; // the wire record's events before the start
    unsigned source_ = 0;        // the GLib source that runs next, removed on destruction
};
