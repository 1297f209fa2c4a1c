#include "device/alsatone.h"
#include "device/libusbapi.h"
#include "device/usbconnection.h"
#include "window/mainwindow.h"

#include <QApplication>
#include <QIcon>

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
    window.show();
    return application.exec();
}
