#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// What a thread that writes a file shares with its owner to be ended: the owner asks it to close
// and waits a bounded time, as a write can stick on a full disk or a pipe nobody reads.
struct WriterSignals {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    bool closing = false;
    bool finished = false;
};

// Asks the writer to close and waits for it at most wait: joined when it ended, let go if not.
// forget runs under the lock when it did not end, so that the writer reports nothing more.
void closeWriter(std::thread& thread, WriterSignals& writer, std::chrono::milliseconds wait,
                 const std::function<void()>& forget);
