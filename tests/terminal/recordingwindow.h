#pragma once

#include "log/logmodel.h"
#include "log/logsink.h"
#include "terminal/windowservices.h"

#include <QStringList>
#include <atomic>
#include <mutex>

// Stands in for the window: keeps the log in a LogModel and every status text in order. Safe to
// read from the test thread while the worker writes.
class RecordingWindow : public LogSink, public WindowServices
{
public:
    void addLine(const QString& line, LineTime time) override
    {
        std::lock_guard lock(mutex_);
        log_.addLine(line, time);
    }
    void appendText(const QByteArray& bytes, LineTime time) override
    {
        std::lock_guard lock(mutex_);
        log_.appendText(bytes, time);
    }
    void endLine() override
    {
        std::lock_guard lock(mutex_);
        log_.endLine();
    }
    void scrollToEnd() override
    {
        std::lock_guard lock(mutex_);
        log_.scrollToEnd();
    }
    void clear() override
    {
        std::lock_guard lock(mutex_);
        log_.clear();
    }
    void setStatusText(const QString& text) override
    {
        std::lock_guard lock(mutex_);
        statuses_.append(text);
    }
    bool isHexMode() const override { return hexMode_.load(); }
    void setPolledDevice(const QString& port) override
    {
        std::lock_guard lock(mutex_);
        polledDevices_.append(port);
    }
    void flashStatus() override { ++flashes_; }
    int flashes() const { return flashes_.load(); }

    void setHexMode(bool on) { hexMode_.store(on); }
    // Deep copies: a shared copy would touch the worker's strings' reference counts outside the
    // lock, which ThreadSanitizer cannot see through the uninstrumented Qt library.
    QStringList statuses() const
    {
        std::lock_guard lock(mutex_);
        return deepCopy(statuses_);
    }
    // The ports setPolledDevice() was given, in order.
    QStringList polledDevices() const
    {
        std::lock_guard lock(mutex_);
        return deepCopy(polledDevices_);
    }
    QString logText() const
    {
        std::lock_guard lock(mutex_);
        return deepCopy(log_.text());
    }

private:
    static QString deepCopy(const QString& text) { return QString(text.constData(), text.size()); }
    static QStringList deepCopy(const QStringList& texts)
    {
        QStringList copy;
        for (const QString& text : texts)
            copy.append(deepCopy(text));
        return copy;
    }

    mutable std::mutex mutex_;
    LogModel log_;
    QStringList statuses_;
    QStringList polledDevices_;
    std::atomic<bool> hexMode_{false};
    std::atomic<int> flashes_{0};
};
