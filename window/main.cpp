#include "device/alsatone.h"
#include "device/libusbapi.h"
#include "device/usbconnection.h"
#include "window/mainwindow.h"
#include "window/terminationsignals.h"

#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // The same icon and name as the installed desktop entry, so docks group the window with it.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quellon-debug-terminal.svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral("quellon-debug-terminal"));
    LibusbApi api;
    AlsaTone tone;
    UsbConnection connection(api, tone);
    MainWindow window(connection);
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &window, &QWidget::close);
    window.show();
    const int status = application.exec();
    if (!window.deviceLinkStopped()) {
        // A reset the device holds still keeps the worker, which uses the objects above: the
        // process ends without destroying them under it.
        std::fflush(nullptr);
        std::quick_exit(status);
    }
    return status;
}
