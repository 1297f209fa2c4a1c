#pragma once

#include "send/sendoutcome.h"
#include "send/sendpacing.h"

#include <QByteArray>
#include <QObject>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QThread;
class UsbConnection;

// Everything that goes to the device, in the order it was given: typed keys, pastes and files,
// each byte through the key exchange, on a thread of its own so that no send blocks the window.
// Pastes and files given while others are still going (with keys typed among them) form one
// run, whose progress and end are signalled.
class SendQueue : public QObject
{
    Q_OBJECT
public:
    using Clock = std::chrono::steady_clock;
    // The clock the queue reads and the way it pauses; empty members mean the real ones. The real
    // pause ends early on cancel() and on destruction.
    struct Timing {
        std::function<Clock::time_point()> now;
        std::function<void(std::chrono::milliseconds)> pause;
    };

    // A run expected to take longer, or taking longer, shows its progress, every interval.
    static constexpr std::chrono::milliseconds kProgressAfter{1000};
    static constexpr std::chrono::milliseconds kProgressInterval{100};

    explicit SendQueue(UsbConnection& connection, Timing timing = {});
    ~SendQueue() override;

    // The bytes of one typed key, sent without pauses; dropped if the device is not connected
    // when their turn comes. Returns the job's number, which jobDone gives back.
    quint64 sendKey(const QByteArray& bytes);
    // A paste or a file, paced.
    quint64 sendBytes(const QByteArray& bytes, SendPacing pacing);
    // Ends the run: the paste or file being sent stops after its current byte (what was sent
    // stays sent), and everything queued behind it, typed keys too, is dropped, as they were
    // typed to follow it. Does nothing between runs.
    void cancel();
    // Whether a paste or file is queued or being sent.
    bool isRunning() const;
    // How long bytes would take at the rate the device has taken bytes so far.
    std::chrono::milliseconds expectedDuration(const QByteArray& bytes, SendPacing pacing) const;

signals:
    // Bytes taken of the run's total; only for a run expected to take longer than
    // kProgressAfter, or already taking longer.
    void progress(qint64 sent, qint64 total);
    void finished(const SendOutcome& outcome);
    // The queue is done with a job: its bytes went to the device, or it was dropped (a cancel,
    // the device lost). Who waits for a job before giving the next one never piles them up.
    void jobDone(quint64 job);

private:
    struct Job {
        quint64 number = 0;
        QByteArray bytes;
        bool paced = false;
        SendPacing pacing;
    };
    struct Run {
        bool active = false;
        bool cancelled = false;
        SendOutcome outcome;
        Clock::time_point start;
        Clock::time_point lastProgress;
        qint64 remainingBytes = 0;
        std::chrono::milliseconds remainingPauses{0};
    };
    enum class ByteResult { Sent, Stop, DeviceLost };

    quint64 enqueue(Job job);
    // Signals the end of each dropped job; mutex_ not held.
    void dropped(const std::deque<Job>& jobs);
    // Counts a paste or file into the run, beginning one if none runs; mutex_ held.
    void addToRun(const Job& job);
    void run();
    // Returns false when the device was lost.
    bool sendJob(const Job& job);
    ByteResult sendByte(const Job& job, qsizetype index);
    // Ends the run once no paste or file is left in it.
    void endJob(bool deviceLost);
    // Whether the run shows progress now; mutex_ held.
    bool progressDue(Clock::time_point now);
    void pause(std::chrono::milliseconds duration);
    Clock::time_point now() const;

    UsbConnection& connection_;
    Timing timing_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    quint64 lastJob_ = 0;
    Run run_;
    bool stopping_ = false;
    // The device's time per byte so far, for the expected duration.
    Clock::duration exchangeTime_ = std::chrono::milliseconds(1);
    std::unique_ptr<QThread> thread_;
};
