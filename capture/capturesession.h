#pragma once

#include "capture/captureoptions.h"
#include "capture/inputforwarder.h"
#include "terminal/windowservices.h"

#include <QObject>
#include <QTimer>
#include <memory>
#include <mutex>

class CaptureOutput;
class RecordFile;
class UsbConnection;
class UsbWorker;

// One capture: the worker finds, resets and polls the device as the terminal's does and writes
// its log to the output; the --send commands, each time the device is taken, and standard input
// go to the device; the capture ends on its time-out, on
// the --until text, on a write error, or when asked to (a signal). It then stops the worker,
// so that the output holds every block read, writes the output out and emits finished() with the
// exit status, after one line on standard error where the status is not 0.
class CaptureSession : public QObject, public WindowServices
{
    Q_OBJECT
public:
    // The codes the program exits with.
    static constexpr int kDone = 0;
    static constexpr int kFailed = 1;
    static constexpr int kNotMet = 2;

    CaptureSession(UsbConnection& connection, const CaptureOptions& options, int input, int output);
    ~CaptureSession() override;

    // Opens the output and starts USB and the worker; false, with the line said, when it could
    // not (status kFailed).
    bool start();
    // Ends the capture as a signal asks.
    void interrupt();
    // False while a worker that could not be stopped (in a reset the device holds) still uses the
    // connection and this session: the program must then end without destroying them.
    bool deviceLinkStopped() const { return !worker_; }

    // Worker side.
    void setStatusText(const QString& text) override;
    bool isHexMode() const override { return options_.hex; }
    void flashStatus() override {}
    void setPolledDevice(const QString& port) override;

signals:
    void finished(int status);

private:
    static constexpr int kLossLookMs = 250;

    bool openOutput();
    void finish(int status, const QString& message);
    void timedOut();
    void outputFailed(const QString& reason);
    // The output as the capture's lines name it: its file, quoted, or standard output.
    QString outputName() const;
    QString notMetReason() const;
    bool stopDeviceLink();

    UsbConnection& connection_;
    const CaptureOptions options_;
    const int output_;
    std::unique_ptr<RecordFile> file_;
    std::unique_ptr<CaptureOutput> log_;
    std::unique_ptr<UsbWorker> worker_;
    InputForwarder input_;
    QTimer timeout_;
    QTimer lossLook_;
    bool finishing_ = false;
    mutable std::mutex stateMutex_; // the state the worker reports
    QString lastStatus_;
    bool polled_ = false;
};
