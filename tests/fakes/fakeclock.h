#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

// A steady clock that moves only when a test moves it; safe to read from any thread.
class FakeClock
{
public:
    std::chrono::steady_clock::time_point now() const
    {
        return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(nanoseconds_.load()));
    }
    void advance(std::chrono::nanoseconds step) { nanoseconds_ += step.count(); }

private:
    std::atomic<std::int64_t> nanoseconds_{std::chrono::nanoseconds(std::chrono::hours(1)).count()};
};
