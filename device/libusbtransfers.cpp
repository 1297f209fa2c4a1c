#include "device/libusbtransfers.h"

#include <libusb.h>

namespace
{
void LIBUSB_CALL markCompleted(libusb_transfer* transfer)
{
    *static_cast<int*>(transfer->user_data) = 1;
}
} // namespace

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
    while (!completed) {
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
