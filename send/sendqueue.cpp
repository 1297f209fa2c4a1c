/*
 * One worker thread takes jobs in order and sends them byte by byte, while callers queue, cancel
 * and ask from other threads. The mutex guards the queue, the run's totals and the measured
 * exchange time. Paced jobs that overlap in the queue form a run with a common progress and one
 * finished signal; typed keys share the queue but stay out of the totals. Signals are emitted with
 * the mutex released, so a directly connected slot may call back into the queue.
 */
#include "send/sendqueue.h"

#include "device/usbconnection.h"

#include <QScopeGuard>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace
{
// A line ends at LF, or at a CR that no LF follows: pastes end lines with a lone CR, files with
// either.
bool endsLine(const QByteArray& bytes, qsizetype i)
{
    return bytes[i] == '\n' ||
           (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'));
}

std::chrono::milliseconds pauseAfter(const QByteArray& bytes, qsizetype i, SendPacing pacing)
{
    // The pauses add up: with 10 ms after a byte and 100 ms after a line, a line's last byte is
    // followed by 110 ms. In CR LF only the LF gets the line's pause.
    return pacing.afterByte +
           (endsLine(bytes, i) ? pacing.afterLine : std::chrono::milliseconds(0));
}

std::chrono::milliseconds pausesOf(const QByteArray& bytes, SendPacing pacing)
{
    if (pacing == SendPacing{})
        return {};
    std::chrono::milliseconds total{0};
    for (qsizetype i = 0; i < bytes.size(); ++i)
        total += pauseAfter(bytes, i, pacing);
    return total;
}
} // namespace

SendQueue::SendQueue(UsbConnection& connection, Timing timing)
    : connection_(connection), timing_(std::move(timing))
{
    thread_.reset(QThread::create([this] { run(); }));
    thread_->setObjectName(QStringLiteral("send queue"));
    thread_->start();
}

SendQueue::~SendQueue()
{
    {
        // Set under the mutex, or the worker could test the flag, miss the notification and sleep
        // on while the wait below never returns.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_->wait();
}

quint64 SendQueue::sendKey(const QByteArray& bytes)
{
    return enqueue({0, bytes, false, {}});
}

quint64 SendQueue::sendBytes(const QByteArray& bytes, SendPacing pacing)
{
    return enqueue({0, bytes, true, pacing});
}

quint64 SendQueue::enqueue(Job job)
{
    quint64 number = 0;
    {
        std::lock_guard lock(mutex_);
        // The number is copied out because job is moved into the queue before the return.
        job.number = number = ++lastJob_;
        // A paste given just after a cancel belongs to the next run, which begins once the
        // cancelled one has ended.
        if (job.paced && !run_.cancelled)
            addToRun(job);
        jobs_.push_back(std::move(job));
    }
    changed_.notify_all();
    return number;
}

void SendQueue::dropped(const std::deque<Job>& jobs)
{
    for (const Job& job : jobs)
        emit jobDone(job.number);
}

void SendQueue::addToRun(const Job& job)
{
    if (!run_.active) {
        run_ = Run{};
        run_.active = true;
        run_.start = now();
    }
    run_.outcome.total += job.bytes.size();
    run_.remainingBytes += job.bytes.size();
    run_.remainingPauses += pausesOf(job.bytes, job.pacing);
}

void SendQueue::cancel()
{
    std::deque<Job> cancelled;
    {
        std::lock_guard lock(mutex_);
        // Without a run there is nothing to cancel, and typed keys stay queued.
        if (!run_.active)
            return;
        run_.cancelled = true;
        // Takes the whole queue, typed keys included. The job already in the worker's hands is not
        // here: if paced, it stops before its next byte, and the worker reports it.
        cancelled.swap(jobs_);
    }
    changed_.notify_all();
    dropped(cancelled);
}

bool SendQueue::isRunning() const
{
    std::lock_guard lock(mutex_);
    return run_.active;
}

std::chrono::milliseconds SendQueue::expectedDuration(const QByteArray& bytes,
                                                      SendPacing pacing) const
{
    std::lock_guard lock(mutex_);
    return std::chrono::duration_cast<std::chrono::milliseconds>(bytes.size() * exchangeTime_) +
           pausesOf(bytes, pacing);
}

void SendQueue::run()
{
    for (;;) {
        std::optional<Job> job;
        {
            std::unique_lock lock(mutex_);
            // A cancel must wake the worker even with the queue empty: if it took the jobs before
            // the worker reached them, endJob still has to close the run.
            changed_.wait(lock, [this] { return stopping_ || !jobs_.empty() || run_.cancelled; });
            if (stopping_)
                return;
            if (!jobs_.empty()) {
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
        }
        const bool deviceLost = job && !sendJob(*job);
        if (job)
            emit jobDone(job->number);
        endJob(deviceLost);
    }
}

bool SendQueue::sendJob(const Job& job)
{
    if (job.paced) {
        std::unique_lock lock(mutex_);
        if (progressDue(now())) {
            const SendOutcome outcome = run_.outcome;
            lock.unlock();
            emit progress(outcome.sent, outcome.total);
        }
    }
    for (qsizetype i = 0; i < job.bytes.size(); ++i) {
        switch (sendByte(job, i)) {
        case ByteResult::Sent:
            break;
        case ByteResult::Stop:
            return true;
        case ByteResult::DeviceLost:
            return false;
        }
    }
    return true;
}

SendQueue::ByteResult SendQueue::sendByte(const Job& job, qsizetype index)
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || (job.paced && run_.cancelled))
            return ByteResult::Stop;
    }
    const Clock::time_point before = now();
    // The exchange runs without the mutex, so a slow device does not hold up callers that queue or
    // cancel.
    const std::optional<int> result =
        connection_.sendKeyIfConnected(static_cast<std::uint8_t>(job.bytes[index]));
    const Clock::time_point after = now();
    // A typed key is dropped without a word while the device is away, as it always was.
    if ((!result && job.paced) || result == -ENODEV)
        return ByteResult::DeviceLost;
    // Typed keys leave here, before the run's totals and the average are touched.
    if (!job.paced)
        return ByteResult::Sent;

    const std::chrono::milliseconds wait = pauseAfter(job.bytes, index, job.pacing);
    std::unique_lock lock(mutex_);
    // A moving average in which each exchange weighs a sixteenth: at 1000 µs, one of 2600 µs moves
    // it to 1100, so a single slow byte barely shifts the forecast.
    exchangeTime_ += (after - before - exchangeTime_) / 16;
    // Anything but 1 counts as not taken, and the run goes on to the next byte without repeating
    // this one.
    ++(result == 1 ? run_.outcome.sent : run_.outcome.notTaken);
    --run_.remainingBytes;
    run_.remainingPauses -= wait;
    const SendOutcome outcome = run_.outcome;
    const bool due = progressDue(after);
    lock.unlock();
    if (due)
        emit progress(outcome.sent, outcome.total);
    if (wait.count() > 0)
        pause(wait);
    return ByteResult::Sent;
}

void SendQueue::endJob(bool deviceLost)
{
    std::deque<Job> lost;
    // Told after the lock is let go (it is made later, so ends first), whichever way this ends.
    const auto tellLost = qScopeGuard([this, &lost] { dropped(lost); });
    std::unique_lock lock(mutex_);
    // A lost device empties the queue, typed keys too, so no paced job is left to keep the run
    // open below.
    if (deviceLost)
        lost.swap(jobs_);
    const bool pacedLeft =
        std::any_of(jobs_.begin(), jobs_.end(), [](const Job& queued) { return queued.paced; });
    // The run stays open while paced jobs wait, so pastes queued in a row end with one finished
    // signal. After a cancel the waiting ones belong to the next run and do not hold this one
    // open.
    if (!run_.active || stopping_ || (pacedLeft && !run_.cancelled))
        return;
    SendOutcome outcome = run_.outcome;
    outcome.end = deviceLost       ? SendOutcome::End::DeviceLost
                  : run_.cancelled ? SendOutcome::End::Cancelled
                                   : SendOutcome::End::Done;
    // Cleared first, because addToRun starts a new run only when none is active. Jobs given after
    // the cancel were not counted when queued, so they are counted here, once.
    run_ = Run{};
    // Whatever is queued now was given after the cancel.
    for (const Job& queued : jobs_) {
        if (queued.paced)
            addToRun(queued);
    }
    lock.unlock();
    // When the device is lost, this comes before the jobDone signals of the dropped jobs, which
    // the guard emits on leaving.
    emit finished(outcome);
}

// Call with the mutex held, and emit progress when it returns true: that answer also marks
// progress as shown and restarts the interval.
bool SendQueue::progressDue(Clock::time_point now)
{
    if (!run_.outcome.progressShown) {
        // Time taken counts too: a device slower than expected still gets its progress shown.
        const Clock::duration expected =
            (now - run_.start) + run_.remainingBytes * exchangeTime_ + run_.remainingPauses;
        if (expected <= kProgressAfter)
            return false;
        run_.outcome.progressShown = true;
    } else if (now - run_.lastProgress < kProgressInterval) {
        return false;
    }
    run_.lastProgress = now;
    return true;
}

void SendQueue::pause(std::chrono::milliseconds duration)
{
    if (timing_.pause) {
        timing_.pause(duration);
        return;
    }
    std::unique_lock lock(mutex_);
    // A new job also notifies, but the condition stays false then, so only a stop or a cancel cuts
    // the pause short.
    changed_.wait_for(lock, duration, [this] { return stopping_ || run_.cancelled; });
}

SendQueue::Clock::time_point SendQueue::now() const
{
    return timing_.now ? timing_.now() : Clock::now();
}
