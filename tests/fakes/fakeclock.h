#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

// A steady clock that moves only when a test moves it, and a wall clock that moves with it (in
// milliseconds since 1970, from 2024-03-11 12:00 UTC); safe to read from any thread.
class FakeClock
{
public:
    static constexpr std::int64_t kWallStart = 1'710'158'400'000;

    std::chrono::steady_clock::time_point now() const
    {
        return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(nanoseconds_.load()));
    }
    std::int64_t wallNow() const { return kWallStart + (nanoseconds_.load() - kStart) / 1'000'000; }
    void advance(std::chrono::nanoseconds step) { nanoseconds_ += step.count(); }

private:
    static constexpr std::int64_t kStart = std::chrono::nanoseconds(std::chrono::hours(1)).count();
    std::atomic<std::int64_t> nanoseconds_{kStart};
};
