#pragma once

#include <cstdint>
#include <vector>

class EmulatedDevice;

// What the demo device sends: a short script of text lines with pauses long enough for the
// terminal's separators, a line in Windows-1251, a burst of binary for the Hex view, then a
// reading every few seconds. It starts at the first poll, so the pauses are seen as scripted.
// Runs on the thread-default GLib main context.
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
    void start();

private:
    static int onWaitingForPoll(void* self);
    static int onStepDue(void* self);
    static int onReadingDue(void* self);
    void scheduleNextStep();

    EmulatedDevice& device_;
    std::vector<Step> script_;
    std::size_t next_ = 0;
    unsigned reading_ = 0;
    unsigned source_ = 0; // the GLib source that runs next, removed on destruction
};
