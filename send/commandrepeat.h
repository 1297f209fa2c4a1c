#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>

class SendQueue;
class UsbConnection;

// A saved command sent again and again until stopped: each time period after the last one was
// due, but never before the queue is done with the last one, so a slow device sets the pace
// instead of a pile of sends behind it. One repeat at a time: starting one ends the one before.
class CommandRepeat : public QObject
{
    Q_OBJECT
public:
    using Clock = std::chrono::steady_clock;
    // A send handed to the queue, as the number of its job, or why it was not.
    struct Sent {
        quint64 job = 0;
        QString refusal;
    };
    using Send = std::function<Sent(const QByteArray&)>;

    explicit CommandRepeat(Send send, QObject* parent = nullptr);
    // Through the queue, as a typed line (without pauses), while the device is connected.
    CommandRepeat(SendQueue& queue, const UsbConnection& connection, QObject* parent = nullptr);

    // Sends bytes now and repeats them; a period under the least one is raised to it.
    void start(const QString& name, const QByteArray& bytes, std::chrono::milliseconds period);
    // Ends the repeat (a send already queued still goes); stopped tells with no reason.
    void stop();
    // Give it every job the queue is done with.
    void jobDone(quint64 job);

    bool isRunning() const { return running_; }
    QString name() const { return name_; }
    std::chrono::milliseconds period() const { return period_; }

signals:
    void started();
    // Each send handed to the queue.
    void sent();
    // reason: why it stopped by itself (in Russian), or empty when it was stopped.
    void stopped(const QString& reason);

private:
    void sendNow();

    Send send_;
    QTimer next_;
    bool running_ = false;
    QString name_;
    QByteArray bytes_;
    std::chrono::milliseconds period_{0};
    Clock::time_point due_;  // when the last send was to go
    quint64 waitingFor_ = 0; // the job the queue has not finished yet; 0 when none
};
