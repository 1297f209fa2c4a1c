#pragma once

#include "terminal/logsink.h"
#include "terminal/windowservices.h"
#include "window/logoperation.h"

#include <QObject>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <mutex>

// The window as the worker sees it. The worker's calls are queued as values, in the order it
// makes them, and handed to the window thread at most once per frame as one batch. When the
// window falls behind, the worker waits for room, so a device that never pauses cannot fill
// memory or stall the window with a batch it cannot lay out in time.
class WindowBridge : public QObject, public LogSink, public WindowServices
{
    Q_OBJECT
public:
    static constexpr int kFrameMs = 16;
    // Characters waiting for the window before the worker waits. A frame of hex at full USB
    // speed is about 80 K (a 64-byte block costs 272); this holds three such frames, so the
    // worker waits only when the window is really behind. More would let a device faster than
    // USB hand the window batches that take longer than a frame.
    static constexpr qsizetype kMaxPending = 256 * 1024;

    explicit WindowBridge(QObject* parent = nullptr);

    // Worker side.
    void addLine(const QString& line, LineTime time) override;
    void appendText(const QByteArray& bytes, LineTime time) override;
    void scrollToEnd() override;
    void clear() override;
    void setStatusText(const QString& text) override;
    bool isHexMode() const override { return hexMode_.load(); }
    // Outside the batches: a flash is not part of the log's order.
    void flashStatus() override { emit statusFlashRequested(); }
    void setPolledDevice(const QString& port) override { emit polledDeviceChanged(port); }

    // Window side.
    void setHexMode(bool on) { hexMode_.store(on); }
    // Hands over what is queued now, without waiting for the frame.
    void flushNow();
    // Stops queueing and waiting: the worker is being stopped and nothing is shown any more.
    void close();

signals:
    void batchReady(const LogBatch& batch);
    void statusFlashRequested();
    void polledDeviceChanged(const QString& port);

private:
    void push(LogOperation operation);

    std::mutex mutex_;
    std::condition_variable roomFreed_;
    LogBatch pending_;
    qsizetype pendingSize_ = 0;
    bool flushScheduled_ = false;
    bool closed_ = false;
    std::atomic<bool> hexMode_{false};
    QTimer frameTimer_;
};
