#include "device/alsatone.h"
#include "device/libusbapi.h"
#include "device/usbconnection.h"
#include "window/mainwindow.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    LibusbApi api;
    AlsaTone tone;
    UsbConnection connection(api, tone);
    MainWindow window(connection);
    window.show();
    return application.exec();
}
