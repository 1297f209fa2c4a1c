#pragma once

#include "device/usbconnection.h"
#include "terminal/logformatter.h"

#include <QThread>
#include <chrono>
#include <functional>

class LogSink;
class WindowServices;

// Keeps the terminal attached to the device: searches until it is present, opens and claims it,
// resets it once per run, then polls it and hands every block to the log. It takes the first
// free device (only the one in the connection's port, when that is set before it starts) and
// from its reset on keeps to that device's port: after an unplug it waits for a device there.
// Stop it with requestStop(), then wait(); it ends at once unless it is inside a reset, which
// cannot be cut short.
class UsbWorker : public QThread
{
    Q_OBJECT
public:
    // The time the worker reads and the way it pauses; empty members mean the real ones.
    struct Timing {
        LogFormatter::Clock clock;                            // for the gap separators
        std::function<void(std::chrono::milliseconds)> pause; // before every cycle
        WallClock wallClock;                                  // for the times of the lines
    };

    UsbWorker(UsbConnection& connection, LogSink& log, WindowServices& window,
              QObject* parent = nullptr, Timing timing = {});

    // Asks the worker to end, and ends the connection's transfers in progress and every later
    // one; wait() then waits for its end.
    void requestStop();

protected:
    void run() override;

private:
    bool usbStarted();
    void searchAndOpen();
    void notTaken();
    void takeDevice();
    // Says once why the device is not connected, not on every retry.
    void showWaiting(const QString& text);
    void pollWhileDataFlows();
    void handleEmptyPoll(int result);
    void show(QByteArrayView block);

    UsbConnection& connection_;
    LogSink& log_;
    WindowServices& window_;
    WallClock wallClock_;
    LogFormatter formatter_;
    std::function<void(std::chrono::milliseconds)> pause_;
    // The port kept to is the connection's: given before the start, or that of the device reset.
    const bool portGiven_;
    bool firstResetDone_ = false; // the device in the port kept to has had its reset
    bool polledPort_ = false;     // polling in that port has begun
    QString waitingShown_;        // empty while connected
};
