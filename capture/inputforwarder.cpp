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

InputForwarder::InputForwarder(UsbConnection& connection, int input, QByteArray commands)
    : input_(input), commands_(std::move(commands)), queue_(connection)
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
    {
        std::lock_guard lock(mutex_);
        ready_ = ready;
        if (ready)
            ++takings_;
        changed_.notify_all();
    }
    wakeUp();
}

void InputForwarder::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }
    queue_.cancel();
    wakeUp();
    if (thread_.joinable())
        thread_.join();
}

void InputForwarder::wakeUp()
{
    // A full pipe already holds a byte that wakes the wait.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeUp_[1], &byte, 1);
}

void InputForwarder::run()
{
    while (waitForDevice()) {
        QByteArray& due = commandsLeft_.isEmpty() ? inputLeft_ : commandsLeft_;
        if (due.isEmpty())
            readInput();
        else if (!send(due))
            return;
    }
}

bool InputForwarder::waitForDevice()
{
    // Nothing is read while the device is away: the input waits where it is.
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return ready_ || stopping_; });
    if (stopping_)
        return false;
    if (takings_ != takingsServed_) {
        // Whatever of the commands an earlier taking left unsent, they start over.
        takingsServed_ = takings_;
        commandsLeft_ = commands_;
    }
    return true;
}

void InputForwarder::readInput()
{
    // Once the input has ended, only a change of the device ends the wait.
    pollfd watched[2] = {{inputEnded_ ? -1 : input_, POLLIN, 0}, {wakeUp_[0], POLLIN, 0}};
    while (::poll(watched, 2, -1) < 0) {
        if (errno != EINTR) {
            inputEnded_ = true;
            return;
        }
    }
    if (watched[1].revents != 0) {
        char drained[16];
        while (::read(wakeUp_[0], drained, sizeof drained) > 0) {
        }
        return;
    }
    char bytes[256];
    const ssize_t count = ::read(input_, bytes, sizeof bytes);
    if (count < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    // An input that is closed or invalid reads as its end too.
    if (count <= 0)
        inputEnded_ = true;
    else
        inputLeft_ = QByteArray(bytes, count);
}

bool InputForwarder::send(QByteArray& bytes)
{
    std::unique_lock lock(mutex_);
    // Taken anew or lost since the wait: the commands may be due first.
    if (stopping_ || !ready_ || takings_ != takingsServed_)
        return !stopping_;
    outcome_.reset();
    lock.unlock();
    // Without pauses, as typed; unlike a typed key, what the device was gone for is kept.
    queue_.sendBytes(bytes, SendPacing{});
    lock.lock();
    changed_.wait(lock, [this] { return outcome_ || stopping_; });
    if (stopping_)
        return false;
    // A write the device did not take in time is not sent again, as with a typed key.
    bytes.remove(0, qsizetype(outcome_->sent + outcome_->notTaken));
    if (outcome_->end == SendOutcome::End::DeviceLost) {
        // Lost since it was said to be polled: sent again once it is back.
        changed_.wait_for(lock, kRetryPause,
                          [this] { return stopping_ || takings_ != takingsServed_; });
    }
    return !stopping_;
}

void InputForwarder::sent(const SendOutcome& outcome)
{
    std::lock_guard lock(mutex_);
    outcome_ = outcome;
    changed_.notify_all();
}
