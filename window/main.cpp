#include "device/alsatone.h"
#include "device/libusbapi.h"
#include "device/usbconnection.h"
#include "files/fileerror.h"
#include "files/nativename.h"
#include "record/recordfile.h"
#include "terminal/devicelistcommand.h"
#include "terminal/errorline.h"
#include "terminal/terminationsignals.h"
#include "window/applicationstart.h"
#include "window/commandline.h"
#include "window/mainwindow.h"
#include "window/qttranslations.h"

#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{

const char* const kProgram = "quellon-debug-terminal";

// A record asked for that cannot start ends the program before any window opens: an overnight
// record must not fail unseen. Sets held to the file, opened, to be kept open until the window's
// record has opened it too (a FIFO's reader would see its end in between), or to -1 where there
// is no record; false where the record cannot start.
bool openRecord(const RecordTarget& record, int& held)
{
    held = -1;
    if (record.path.isEmpty())
        return true;
    const int fd = RecordFile::openDescriptor(record.path);
    if (fd < 0) {
        printErrorLine(
            kProgram,
            QStringLiteral("cannot open '%1': %2").arg(record.path, englishErrorReason(-fd)));
        return false;
    }
    held = fd;
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    // Parsed before the application is made, so --help and --version need no display. Every byte
    // of a file name is kept, also where it is not UTF-8.
    const CommandLineOutcome commandLine =
        parseCommandLine(nativename::decodeArguments(argc, argv));
    if (!commandLine.options) {
        std::fputs(nativename::encode(commandLine.message).constData(),
                   commandLine.exitCode == 0 ? stdout : stderr);
        return commandLine.exitCode;
    }
    const CommandLineOptions options = *commandLine.options;
    if (options.listDevices) {
        LibusbApi api;
        return runDeviceListCommand(api, kProgram);
    }
    const RecordTarget record{options.recordPath, options.recordFormat};
    int heldRecord = -1;
    if (!openRecord(record, heldRecord))
        return EXIT_FAILURE;

    const std::unique_ptr<QApplication> application = startApplication(argc, argv);
    installQtTranslations();
    // The same icon and name as the installed desktop entry, so docks group the window with it.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quellon-debug-terminal.svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral("quellon-debug-terminal"));
    LibusbApi api;
    AlsaTone tone(kProgram);
    UsbConnection connection(api, tone);
    connection.setPort(options.devicePort.toStdString());
    MainWindow window(connection, record);
    if (heldRecord >= 0)
        ::close(heldRecord);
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
