#include "terminal/usbworker.h"

#include "device/pollresult.h"
#include "device/usbdeviceconstants.h"
#include "log/logsink.h"
#include "terminal/statustexts.h"
#include "terminal/windowservices.h"

#include <cerrno>

using namespace quellon;

namespace
{
constexpr std::chrono::milliseconds kCyclePause{20};

void sleepFor(std::chrono::milliseconds pause)
{
    QThread::msleep(static_cast<unsigned long>(pause.count()));
}
} // namespace

UsbWorker::UsbWorker(UsbConnection& connection, LogSink& log, WindowServices& window,
                     QObject* parent, Timing timing)
    : QThread(parent), connection_(connection), log_(log), window_(window),
      wallClock_(timing.wallClock ? std::move(timing.wallClock) : wallClockNow),
      formatter_(log, std::move(timing.clock), {}, wallClock_),
      pause_(timing.pause ? std::move(timing.pause) : sleepFor),
      portGiven_(!connection.port().empty()), waitingShown_(statustexts::notConnected())
{
}

void UsbWorker::requestStop()
{
    requestInterruption();
    connection_.stopTransfers();
}

void UsbWorker::run()
{
    do {
        pause_(kCyclePause);
        if (!connection_.isConnected())
            searchAndOpen();
        else
            pollWhileDataFlows();
    } while (!isInterruptionRequested());
}

bool UsbWorker::usbStarted()
{
    // USB may come up later (a usbfs that appears): it is tried again on every cycle.
    if (connection_.lastInitError() != 0 && connection_.init() != 0) {
        showWaiting(statustexts::usbUnavailable(connection_.lastInitError()));
        return false;
    }
    return true;
}

void UsbWorker::searchAndOpen()
{
    if (!usbStarted())
        return;
    connection_.setDeviceIds(kVendorId, kProductId);
    if (connection_.findAndOpen())
        takeDevice();
    else
        notTaken();
}

void UsbWorker::notTaken()
{
    const int error = connection_.lastOpenError();
    const bool afterReset = firstResetDone_ && !polledPort_;
    // A reset device takes a while to come back; meanwhile it is still being initialised.
    if (afterReset && error != -EBUSY)
        return;
    if (afterReset && !portGiven_) {
        // Another program took the device in the moment between its reset and its opening
        // again: this terminal has no device yet, and looks for another free one. The lost one
        // comes last: the other may be between its own reset and opening, and look free.
        connection_.tryLast(connection_.port());
        connection_.setPort({});
        firstResetDone_ = false;
        return;
    }
    showWaiting(error == -EBUSY    ? statustexts::busy()
                : error == -EACCES ? statustexts::accessDenied()
                                   : statustexts::notConnected());
}

void UsbWorker::takeDevice()
{
    waitingShown_.clear();
    connection_.setConnected(true);
    window_.setStatusText(statustexts::connected());
    const std::string& port = connection_.device()->portPath;
    if (firstResetDone_) {
        polledPort_ = true;
        window_.setPolledDevice(QString::fromStdString(port));
        return;
    }
    // Once per run the device starts from a clean state; it is then searched for and opened anew,
    // in its port, where it comes back.
    connection_.setPort(port);
    window_.setStatusText(statustexts::initialising());
    connection_.reset();
    firstResetDone_ = true;
    connection_.setConnected(false);
}

void UsbWorker::showWaiting(const QString& text)
{
    if (text == waitingShown_)
        return;
    waitingShown_ = text;
    window_.setStatusText(text);
}

void UsbWorker::pollWhileDataFlows()
{
    UsbConnection::Block buffer{};
    // While data flows the next poll follows at once; the stop request is still honoured here,
    // or a device that never pauses would keep the worker from ever ending.
    for (;;) {
        const int result = connection_.pollInput(connection_.handle(), buffer);
        // A block that came as the stop did is still shown, so a record holds all that was read.
        if (result > 0)
            show(QByteArrayView(buffer.data(), result));
        // A transfer cut short by the stop is no error of the device's.
        if (isInterruptionRequested())
            return;
        if (result <= 0) {
            handleEmptyPoll(result);
            return;
        }
    }
}

void UsbWorker::show(QByteArrayView block)
{
    log_.received(block);
    if (window_.isHexMode())
        formatter_.showAsHex(block);
    else
        formatter_.showAsText(block, window_.isLineEditing());
}

void UsbWorker::handleEmptyPoll(int result)
{
    if (connection_.pollFailureSilent())
        window_.flashStatus();
    switch (classifyPollResult(result)) {
    case PollOutcome::Data:
    case PollOutcome::Nothing:
        return;
    case PollOutcome::DeviceLost:
        connection_.releaseInterface();
        connection_.setConnected(false);
        window_.setPolledDevice({});
        showWaiting(statustexts::notConnected());
        return;
    case PollOutcome::OtherError:
        log_.addLine(QString::number(result), wallClock_());
        connection_.clearHalt();
        return;
    }
}
