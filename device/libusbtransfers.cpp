#include "device/libusbtransfers.h"

#include <atomic>
#include <libusb.h>

namespace
{
// The thread that handles events may be another one than the transfer's own, so the flag is
// written and read atomically; the release also hands over the transfer's outcome.
void LIBUSB_CALL markCompleted(libusb_transfer* transfer)
{
    std::atomic_ref(*static_cast<int*>(transfer->user_data)).store(1, std::memory_order_release);
}

bool isCompleted(int& completed)
{
    return std::atomic_ref(completed).load(std::memory_order_acquire) != 0;
}
} // namespace

LibusbTransfers::~LibusbTransfers()
{
    const std::lock_guard lock(mutex_);
}

int LibusbTransfers::run(libusb_context* context, libusb_transfer* transfer)
{
    int completed = 0;
    transfer->user_data = &completed;
    transfer->callback = markCompleted;
    {
        std::lock_guard lock(mutex_);
        if (stopped_)
            return LIBUSB_ERROR_INTERRUPTED;
        const int submitted = libusb_submit_transfer(transfer);
        if (submitted < 0)
            return submitted;
        running_.insert(transfer);
    }
    // As libusb's own synchronous calls wait: whichever thread handles events completes it.
    while (!isCompleted(completed)) {
        const int result = libusb_handle_events_completed(context, &completed);
        if (result < 0 && result != LIBUSB_ERROR_INTERRUPTED)
            libusb_cancel_transfer(transfer);
    }
    std::lock_guard lock(mutex_);
    running_.erase(transfer);
    return 0;
}

void LibusbTransfers::stopAll()
{
    std::lock_guard lock(mutex_);
    stopped_ = true;
    // A transfer that has completed meanwhile is still listed until its run() takes it out, so
    // none is freed under this call; cancelling a completed one only reports NOT_FOUND.
    for (libusb_transfer* transfer : running_)
        libusb_cancel_transfer(transfer);
}
