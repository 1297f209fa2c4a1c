// quellon-capture: the terminal's device link without a window, for test rigs.
#include "capture/capturesession.h"
#include "capture/quiettone.h"
#include "device/libusbapi.h"
#include "device/usbconnection.h"
#include "files/nativename.h"
#include "terminal/devicelistcommand.h"
#include "terminal/terminationsignals.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char* argv[])
{
    // Every byte of a file name is kept, also where it is not UTF-8.
    const CaptureCommandLine commandLine =
        parseCaptureCommandLine(nativename::decodeArguments(argc, argv));
    if (!commandLine.options) {
        std::fputs(nativename::encode(commandLine.message).constData(),
                   commandLine.exitCode == 0 ? stdout : stderr);
        return commandLine.exitCode;
    }
    const CaptureOptions& options = *commandLine.options;
    LibusbApi api;
    if (options.listDevices)
        return runDeviceListCommand(api, "quellon-capture");

    QCoreApplication application(argc, argv);

    // A reader of the output that has gone is a write error of the capture, said as such.
    std::signal(SIGPIPE, SIG_IGN);
    // Run in the background of a shell, reading the terminal would stop the whole capture; the
    // read fails instead, and only the input ends.
    std::signal(SIGTTIN, SIG_IGN);
    QuietTone tone;
    UsbConnection connection(api, tone);
    CaptureSession session(connection, options, STDIN_FILENO, STDOUT_FILENO);
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &session,
                     &CaptureSession::interrupt);
    QObject::connect(&session, &CaptureSession::finished, &application, &QCoreApplication::exit,
                     Qt::QueuedConnection);
    if (!session.start())
        return CaptureSession::kFailed;
    const int status = QCoreApplication::exec();
    if (!session.deviceLinkStopped()) {
        // A reset the device holds still keeps the worker, which uses the objects above: the
        // process ends without destroying them under it.
        std::fflush(nullptr);
        std::quick_exit(status);
    }
    return status;
}
