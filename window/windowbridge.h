#pragma once

#include "log/logsink.h"
#include "terminal/windowservices.h"
#include "window/batchbudget.h"
#include "window/log/framepacer.h"
#include "window/logoperation.h"

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <mutex>

// The window as the worker sees it. The worker's calls are queued as values, in the order it
// makes them, and handed to the window thread at most once per frame as one batch (the first
// after a pause at once). When the window falls behind, the worker waits for room, so a device
// that never pauses cannot fill memory or stall the window with a batch it cannot lay out in
// time.
class WindowBridge : public QObject, public LogSink, public WindowServices
{
    Q_OBJECT
public:
    static constexpr int kFrameMs = 16;

    explicit WindowBridge(QObject* parent = nullptr);

    // Worker side.
    void addLine(const QString& line, LineTime time) override;
    void addLines(QByteArrayView rows, LineTime time) override;
    void appendText(const QByteArray& bytes, LineTime time) override;
    void endLine() override;
    void scrollToEnd() override;
    void clear() override;
    void setStatusText(const QString& text) override;
    bool isHexMode() const override { return hexMode_.load(); }
    bool isLineEditing() const override { return lineEditing_.load(); }
    // Outside the batches: a flash is not part of the log's order.
    void flashStatus() override { emit statusFlashRequested(); }
    void setPolledDevice(const QString& port) override { emit polledDeviceChanged(port); }

    // Window side.
    void setHexMode(bool on) { hexMode_.store(on); }
    void setLineEditing(bool on) { lineEditing_.store(on); }
    // Hands over what is queued now, without waiting for the frame.
    void flushNow();
    // Stops queueing and waiting: the worker is being stopped and nothing is shown any more.
    void close();
    // The bytes that may wait for the window before the worker waits.
    qsizetype pendingBound() const;
    // The bytes waiting for the window now.
    qsizetype pendingSize() const;

signals:
    void batchReady(const LogBatch& batch);
    void statusFlashRequested();
    void polledDeviceChanged(const QString& port);

private:
    void push(LogOperation operation);

    mutable std::mutex mutex_;
    std::condition_variable roomFreed_;
    LogBatch pending_;
    qsizetype pendingSize_ = 0;
    BatchBudget budget_;
    bool flushScheduled_ = false;
    bool closed_ = false;
    std::atomic<bool> hexMode_{false};
    std::atomic<bool> lineEditing_{false};
    FramePacer frames_;
};
