#pragma once

#include <chrono>
#include <functional>
#include <thread>

// Polls condition until it holds or timeout passes; returns whether it held. For tests that wait
// on another thread's work without a signal to wait for.
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
