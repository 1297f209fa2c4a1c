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
    // From when the last send began, so that the device's time does not add to the period.
    const auto since =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastSend_);
    next_.start(std::max(period_ - since, std::chrono::milliseconds(0)));
}

void CommandRepeat::sendNow()
{
    lastSend_ = Clock::now();
    const Sent handed = send_(bytes_);
    if (!handed.refusal.isEmpty()) {
        running_ = false;
        emit stopped(handed.refusal);
        return;
    }
    waitingFor_ = handed.job;
    emit sent();
}
