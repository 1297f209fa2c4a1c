#include "device/alsatone.h"
#include "device/libusbapi.h"
#include "device/usbconnection.h"
#include "terminal/devicelistcommand.h"
#include "terminal/terminationsignals.h"
#include "window/applicationstart.h"
#include "window/commandline.h"
#include "window/mainwindow.h"

#include <QIcon>
#include <cstdio>
#include <cstdlib>

namespace
{

QStringList argumentList(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

} // namespace

int main(int argc, char* argv[])
{
    // Parsed before the application is made, so --help and --version need no display.
    const CommandLineOutcome commandLine = parseCommandLine(argumentList(argc, argv));
    if (!commandLine.options) {
        std::fputs(qPrintable(commandLine.message), commandLine.exitCode == 0 ? stdout : stderr);
        return commandLine.exitCode;
    }
    const CommandLineOptions options = *commandLine.options;
    if (options.listDevices) {
        LibusbApi api;
        return runDeviceListCommand(api, "quellon-debug-terminal");
    }

    const std::unique_ptr<QApplication> application = startApplication(argc, argv);
    // The same icon and name as the installed desktop entry, so docks group the window with it.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quellon-debug-terminal.svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral("quellon-debug-terminal"));
    LibusbApi api;
    AlsaTone tone;
    UsbConnection connection(api, tone);
    connection.setPort(options.devicePort.toStdString());
    MainWindow window(connection, {options.recordPath, options.recordFormat});
    if (options.lineTimes)
        window.showLineTimes();
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &window, &QWidget::close);
    window.show();
    const int status = QApplication::exec();
    if (!window.deviceLinkStopped()) {
        // A reset the device holds still keeps the worker, which uses the objects above: the
        // process ends without destroying them under it.
        std::fflush(nullptr);
        std::quick_exit(status);
    }
    return status;
}
