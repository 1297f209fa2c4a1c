#pragma once

#include "tools/wireevent.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

// Every request the emulated device answered, in order. Written from umockdev's worker thread,
// read by tests from theirs.
class WireRecord
{
public:
    using Predicate = std::function<bool(const std::vector<WireEvent>&)>;

    void add(WireEvent event);
    std::vector<WireEvent> events() const;
    std::vector<WireEvent> events(WireEvent::Kind kind) const;
    std::size_t size() const;
    void clear();
    // Blocks until pred(events) holds or the timeout passes; returns whether it held.
    bool waitFor(const Predicate& pred,
                 std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<WireEvent> events_;
};
