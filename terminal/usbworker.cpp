#include "terminal/usbworker.h"

#include "device/pollresult.h"
#include "device/usbdeviceconstants.h"
#include "terminal/logsink.h"
#include "terminal/statustexts.h"
#include "terminal/windowservices.h"

#include <cerrno>

using namespace quellon;

namespace {
constexpr unsigned long kCyclePauseMs = 20;
}

UsbWorker::UsbWorker(UsbConnection& connection, LogSink& log, WindowServices& window,
                     QObject* parent)
    : QThread(parent), connection_(connection), log_(log), window_(window), formatter_(log)
{
}

void UsbWorker::run()
{
    do {
        QThread::msleep(kCyclePauseMs);
        if (!connection_.isConnected())
            searchAndOpen();
        else
            pollWhileDataFlows();
    } while (!isInterruptionRequested());
}

void UsbWorker::searchAndOpen()
{
    connection_.setDeviceIds(kVendorId, kProductId);
    if (!connection_.findAndOpen()) {
        showAccessDenied(connection_.lastOpenError() == -EACCES);
        return;
    }
    accessDeniedShown_ = false;

    connection_.setConnected(true);
    UsbApi& api = connection_.api();
    UsbDevHandle* handle = connection_.handle();
    api.setConfiguration(handle, kConfiguration);
    api.claimInterface(handle, kInterface);
    window_.setStatusText(statustexts::connected());

    if (firstResetDone_)
        return;
    // Once per run the device starts from a clean state; it is then searched for and opened anew.
    window_.setStatusText(statustexts::initialising());
    api.reset(handle);
    firstResetDone_ = true;
    connection_.setConnected(false);
}

void UsbWorker::showAccessDenied(bool denied)
{
    // Said once when it starts and once when it ends, not on every scan.
    if (denied == accessDeniedShown_)
        return;
    accessDeniedShown_ = denied;
    window_.setStatusText(denied ? statustexts::accessDenied() : statustexts::notConnected());
}

void UsbWorker::pollWhileDataFlows()
{
    UsbConnection::Block buffer{};
    // While data flows the next poll follows at once; the stop request is still honoured here,
    // or a device that never pauses would keep the worker from ever ending.
    for (;;) {
        const int result = connection_.pollInput(connection_.handle(), buffer);
        if (result <= 0) {
            handleEmptyPoll(result);
            return;
        }
        show(QByteArrayView(buffer.data(), result));
        if (isInterruptionRequested())
            return;
    }
}

void UsbWorker::show(QByteArrayView block)
{
    log_.received(block);
    if (window_.isHexMode())
        formatter_.showAsHex(block);
    else
        formatter_.showAsText(block);
}

void UsbWorker::handleEmptyPoll(int result)
{
    switch (classifyPollResult(result)) {
    case PollOutcome::Data:
    case PollOutcome::Nothing:
        return;
    case PollOutcome::DeviceLost:
        connection_.api().releaseInterface(connection_.handle(), kInterface);
        connection_.setConnected(false);
        window_.setStatusText(statustexts::notConnected());
        return;
    case PollOutcome::OtherError:
        log_.addLine(QString::number(result));
        connection_.api().clearHalt(connection_.handle(), kEndpointIn);
        return;
    }
}
