#pragma once

#include "device/tone.h"

#include <atomic>

// Counts beeps and makes no sound.
class CountingTone : public Tone {
public:
    void beep() override { ++beeps_; }
    int beeps() const { return beeps_.load(); }

private:
    std::atomic<int> beeps_{0};
};
