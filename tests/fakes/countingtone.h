#pragma once

#include "device/tone.h"

#include <atomic>

// Counts beeps and makes no sound; it says it sounded, unless told it has no sound device.
class CountingTone : public Tone
{
public:
    bool beep() override
    {
        ++beeps_;
        return !silent_.load();
    }
    int beeps() const { return beeps_.load(); }
    void setSilent(bool silent) { silent_.store(silent); }

private:
    std::atomic<int> beeps_{0};
    std::atomic<bool> silent_{false};
};
