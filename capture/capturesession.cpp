#include "capture/capturesession.h"

#include "capture/captureoutput.h"
#include "device/usbconnection.h"
#include "files/fileerror.h"
#include "files/nativename.h"
#include "record/recordfile.h"
#include "terminal/errorline.h"
#include "terminal/statustexts.h"
#include "terminal/usbworker.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace
{

// As the terminal's window: a reset the device holds cannot be cut short.
constexpr int kStopWaitMs = 500;
// How long what is still queued for the output may take to be written at the end.
constexpr std::chrono::seconds kOutputWait{10};

void say(const QString& line)
{
    printErrorLine("quellon-capture", line);
}

// What the worker's last status says about a device that is not polled.
QString stateOf(const QString& status)
{
    if (status == statustexts::busy())
        return QStringLiteral("it is held by another program");
    if (status == statustexts::accessDenied())
        return QStringLiteral("this user may not open it (see the udev rule)");
    if (status == statustexts::initialising() || status == statustexts::connected())
        return QStringLiteral("it has not come back from its reset");
    return QStringLiteral("it is not plugged in");
}

} // namespace

CaptureSession::CaptureSession(UsbConnection& connection, const CaptureOptions& options, int input,
                               int output)
    : connection_(connection), options_(options), output_(output),
      input_(connection, input, options.sendBytes)
{
    timeout_.setSingleShot(true);
    connect(&timeout_, &QTimer::timeout, this, &CaptureSession::timedOut);
    // The writer may be stuck in a write for long: drops are looked for from here, not there.
    lossLook_.setInterval(kLossLookMs);
    connect(&lossLook_, &QTimer::timeout, this, [this] {
        if (const qint64 lost = file_->lostBytes(); lost > 0)
            outputFailed(QStringLiteral("%1 bytes dropped, as it fell behind").arg(lost));
    });
}

CaptureSession::~CaptureSession()
{
    input_.stop();
    stopDeviceLink();
    if (file_)
        file_->close(kOutputWait);
}

bool CaptureSession::start()
{
    if (!openOutput())
        return false;
    if (const int error = connection_.init(); error != 0) {
        say(QStringLiteral("USB cannot be used: %1").arg(englishErrorReason(-error)));
        return false;
    }
    log_ = std::make_unique<CaptureOutput>(*file_, options_.format, wallClockNow());
    lossLook_.start();
    if (!options_.grep.isEmpty()) {
        log_->keepOnly(std::make_unique<LineGrep>(
            options_.grep, options_.ignoreCase, [](const QString& pattern) {
                say(QStringLiteral("--grep '%1' gave up on a line that backtracks too much for it; "
                                   "such lines are left out")
                        .arg(pattern));
            }));
    }
    if (!options_.untilBytes.isEmpty()) {
        log_->watchFor(options_.untilBytes, [this] {
            QMetaObject::invokeMethod(
                this, [this] { finish(kDone, {}); }, Qt::QueuedConnection);
        });
    }
    connection_.setPort(options_.devicePort.toStdString());
    connection_.setConnected(false);
    worker_ = std::make_unique<UsbWorker>(connection_, *log_, *this);
    worker_->start();
    if (options_.timeout)
        timeout_.start(*options_.timeout);
    return true;
}

bool CaptureSession::openOutput()
{
    const bool toFile = !options_.outputPath.isEmpty();
    // Non-blocking only while opening: a FIFO nobody reads fails at once instead of hanging.
    const int fd = toFile ? ::open(nativename::encode(options_.outputPath).constData(),
                                   O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0666)
                          : fcntl(output_, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) {
        const int error = errno;
        say(QStringLiteral("cannot open %1: %2").arg(outputName(), englishErrorReason(error)));
        return false;
    }
    if (toFile)
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The writer thread reports through queued calls, which end up on this object's thread.
    file_ = RecordFile::adopt(fd, [this](int error) {
        QMetaObject::invokeMethod(
            this, [this, error] { outputFailed(englishErrorReason(error)); }, Qt::QueuedConnection);
    });
    return true;
}

void CaptureSession::interrupt()
{
    if (options_.untilBytes.isEmpty())
        finish(kDone, {});
    else
        finish(kNotMet,
               QStringLiteral("stopped before '%1' came%2").arg(options_.until, notMetReason()));
}

void CaptureSession::timedOut()
{
    if (options_.untilBytes.isEmpty()) {
        finish(kDone, {});
        return;
    }
    finish(kNotMet, QStringLiteral("'%1' did not come within %2 s%3")
                        .arg(options_.until)
                        .arg(double(options_.timeout->count()) / 1000)
                        .arg(notMetReason()));
}

void CaptureSession::outputFailed(const QString& reason)
{
    finish(kFailed, QStringLiteral("cannot write to %1: %2").arg(outputName(), reason));
}

QString CaptureSession::outputName() const
{
    if (options_.outputPath.isEmpty())
        return QStringLiteral("standard output");
    return QStringLiteral("'%1'").arg(options_.outputPath);
}

QString CaptureSession::notMetReason() const
{
    std::lock_guard lock(stateMutex_);
    if (polled_)
        return {};
    return QStringLiteral("; the device is not connected: ") + stateOf(lastStatus_);
}

void CaptureSession::finish(int status, const QString& message)
{
    if (finishing_)
        return;
    finishing_ = true;
    timeout_.stop();
    lossLook_.stop();
    input_.stop();
    // Every block the worker read is queued by now, and the line a filter holds once the worker
    // is gone; it all goes out before the capture ends.
    if (stopDeviceLink() && log_)
        log_->finish();
    if (file_)
        file_->close(kOutputWait);
    if (!message.isEmpty())
        say(message);
    emit finished(status);
}

bool CaptureSession::stopDeviceLink()
{
    if (!worker_)
        return true;
    worker_->requestStop();
    if (!worker_->wait(QDeadlineTimer(kStopWaitMs)))
        return false;
    // The worker must be gone before the handle it polls is closed.
    worker_.reset();
    connection_.close();
    return true;
}

void CaptureSession::setStatusText(const QString& text)
{
    std::lock_guard lock(stateMutex_);
    lastStatus_ = text;
}

void CaptureSession::setPolledDevice(const QString& port)
{
    {
        std::lock_guard lock(stateMutex_);
        polled_ = !port.isEmpty();
    }
    input_.setDeviceReady(!port.isEmpty());
}
