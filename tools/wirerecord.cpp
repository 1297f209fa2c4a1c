/*
 * Keeps the events in a vector behind one mutex, which every method takes. Readers get copies, so
 * a later add or clear does not disturb them; add wakes the threads blocked in waitFor.
 */
#include "tools/wirerecord.h"

#include <algorithm>

void WireRecord::add(WireEvent event)
{
    {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
    }
    changed_.notify_all();
}

std::vector<WireEvent> WireRecord::events() const
{
    std::lock_guard lock(mutex_);
    return events_;
}

std::vector<WireEvent> WireRecord::events(WireEvent::Kind kind) const
{
    std::lock_guard lock(mutex_);
    std::vector<WireEvent> matching;
    std::copy_if(events_.begin(), events_.end(), std::back_inserter(matching),
                 [kind](const WireEvent& event) { return event.kind == kind; });
    return matching;
}

std::size_t WireRecord::size() const
{
    std::lock_guard lock(mutex_);
    return events_.size();
}

void WireRecord::clear()
{
    std::lock_guard lock(mutex_);
    events_.clear();
}

bool WireRecord::waitFor(const Predicate& pred, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    // pred runs with mutex_ held, so it must look only at the vector it is given: calling the
    // record's own methods would lock the mutex twice.
    return changed_.wait_for(lock, timeout, [&] { return pred(events_); });
}
