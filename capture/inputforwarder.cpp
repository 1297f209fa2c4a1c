#include "capture/inputforwarder.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace
{
// How soon a send that found the device gone is tried again if nothing says it is back.
constexpr std::chrono::milliseconds kRetryPause{20};
} // namespace

InputForwarder::InputForwarder(UsbConnection& connection, int input)
    : input_(input), queue_(connection)
{
    // Called on the queue's thread, which the forwarder's thread waits for.
    QObject::connect(
        &queue_, &SendQueue::finished, &queue_,
        [this](const SendOutcome& outcome) { sent(outcome); }, Qt::DirectConnection);
    if (pipe2(wakeUp_, O_CLOEXEC | O_NONBLOCK) == 0)
        thread_ = std::thread(&InputForwarder::run, this);
}

InputForwarder::~InputForwarder()
{
    stop();
    for (const int end : wakeUp_)
        if (end >= 0)
            ::close(end);
}

void InputForwarder::setDeviceReady(bool ready)
{
    std::lock_guard lock(mutex_);
    ready_ = ready;
    changed_.notify_all();
}

void InputForwarder::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }
    queue_.cancel();
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeUp_[1], &byte, 1);
    if (thread_.joinable())
        thread_.join();
}

void InputForwarder::run()
{
    char bytes[256];
    while (waitForInput()) {
        const ssize_t count = ::read(input_, bytes, sizeof bytes);
        if (count < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (count <= 0)
            return; // the end of the input, or it cannot be read
        if (!send(QByteArray(bytes, count)))
            return;
    }
}

bool InputForwarder::waitForInput()
{
    // Nothing is read while the device is away: the input waits where it is.
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return ready_ || stopping_; });
        if (stopping_)
            return false;
    }
    pollfd watched[2] = {{input_, POLLIN, 0}, {wakeUp_[0], POLLIN, 0}};
    while (::poll(watched, 2, -1) < 0)
        if (errno != EINTR)
            return false;
    // An input that is closed or invalid still reads as its end.
    return watched[1].revents == 0;
}

bool InputForwarder::send(QByteArray bytes)
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return ready_ || stopping_; });
        if (stopping_)
            return false;
        outcome_.reset();
        lock.unlock();
        // Without pauses, as typed; unlike a typed key, what the device was gone for is kept.
        queue_.sendBytes(bytes, SendPacing{});
        lock.lock();
        changed_.wait(lock, [this] { return outcome_ || stopping_; });
        if (stopping_)
            return false;
        if (outcome_->end != SendOutcome::End::DeviceLost)
            return true;
        // A write the device did not take in time is not sent again, as with a typed key.
        bytes.remove(0, qsizetype(outcome_->sent + outcome_->notTaken));
        // Lost since it was said to be polled: sent again once it is back.
        changed_.wait_for(lock, kRetryPause, [this] { return stopping_; });
    }
}

void InputForwarder::sent(const SendOutcome& outcome)
{
    std::lock_guard lock(mutex_);
    outcome_ = outcome;
    changed_.notify_all();
}
