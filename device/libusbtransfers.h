#pragma once

#include <mutex>
#include <set>

struct libusb_context;
struct libusb_transfer;

// Runs libusb-1.0 transfers to their end as the synchronous calls would, but keeps each one in
// reach while it waits, so that another thread can end them all at once when the terminal closes:
// a read on a silent device would otherwise keep the close waiting for its time-out, and a
// transfer the device never ends would keep it waiting for ever.
class LibusbTransfers
{
public:
    // Takes the lock once more: the last run() on another thread then comes before the list goes,
    // also for ThreadSanitizer, which does not see the wait on that thread's end (QThread's futex).
    ~LibusbTransfers();

    // Submits transfer and handles events until it is complete; returns a libusb error if it could
    // not be submitted, else 0 with the outcome in transfer->status. Callable from several threads.
    int run(libusb_context* context, libusb_transfer* transfer);
    // Cancels every transfer in progress; from now on run() refuses every new one with
    // LIBUSB_ERROR_INTERRUPTED.
    void stopAll();

private:
    std::mutex mutex_;
    std::set<libusb_transfer*> running_;
    bool stopped_ = false;
};
