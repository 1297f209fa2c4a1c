#include "send/commandrepeat.h"

#include "device/usbconnection.h"
#include "send/savedcommand.h"
#include "send/sendmessages.h"
#include "send/sendqueue.h"

CommandRepeat::CommandRepeat(Send send, QObject* parent) : QObject(parent), send_(std::move(send))
{
    next_.setSingleShot(true);
    // A coarse timer may fire up to 5 % late: a tenth of a second at 2 s.
    next_.setTimerType(Qt::PreciseTimer);
    connect(&next_, &QTimer::timeout, this, &CommandRepeat::sendNow);
}

CommandRepeat::CommandRepeat(SendQueue& queue, const UsbConnection& connection, QObject* parent)
    : CommandRepeat(
          [&queue, &connection](const QByteArray& bytes) {
              if (!connection.isConnected())
                  return Sent{0, sendmessages::notConnected()};
              return Sent{queue.sendKey(bytes), {}};
          },
          parent)
{
    connect(&queue, &SendQueue::jobDone, this, &CommandRepeat::jobDone);
}

void CommandRepeat::start(const QString& name, const QByteArray& bytes,
                          std::chrono::milliseconds period)
{
    if (running_)
        stop();
    running_ = true;
    name_ = name;
    bytes_ = bytes;
    period_ = boundedRepeat(period);
    due_ = Clock::now();
    emit started();
    sendNow();
}

void CommandRepeat::stop()
{
    if (!running_)
        return;
    running_ = false;
    waitingFor_ = 0;
    next_.stop();
    emit stopped({});
}

void CommandRepeat::jobDone(quint64 job)
{
    if (!running_ || job != waitingFor_)
        return;
    waitingFor_ = 0;
    // A period after the last send was due, so that neither the device's time nor a late tick
    // adds to the period; at once where the device took longer than that.
    const Clock::time_point now = Clock::now();
    due_ = std::max(due_ + period_, now);
    next_.start(std::chrono::round<std::chrono::milliseconds>(due_ - now));
}

void CommandRepeat::sendNow()
{
    const Sent handed = send_(bytes_);
    if (!handed.refusal.isEmpty()) {
        running_ = false;
        emit stopped(handed.refusal);
        return;
    }
    waitingFor_ = handed.job;
    emit sent();
}
