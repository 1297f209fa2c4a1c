/*
 * Defines the two options that choose a device and checks how they are used. addTo() has to run
 * before the parser parses; mistake(), port() and listDevices() then read the result from that
 * same parser.
 */
#include "terminal/deviceoptions.h"

#include <QCommandLineParser>
#include <QRegularExpression>

DeviceOptions::DeviceOptions()
    : device_(QStringLiteral("device"),
              QStringLiteral("Use only the device in USB port <port> (as --list-devices shows "
                             "it, e.g. 1-1.2) and wait for one there."),
              QStringLiteral("port")),
      listDevices_(QStringLiteral("list-devices"),
                   QStringLiteral("List the devices plugged in: port, bus and address, free or "
                                  "busy, serial number; then exit."))
{
}

void DeviceOptions::addTo(QCommandLineParser& parser) const
{
    parser.addOptions({device_, listDevices_});
}

QString DeviceOptions::mistake(const QCommandLineParser& parser) const
{
    // Bus, then the port on each hub on the way, as Linux names a USB port.
    static const QRegularExpression portPath(
        QStringLiteral("^[1-9][0-9]*-[1-9][0-9]*(\\.[1-9][0-9]*)*$"));
    // The pattern is tested only when --device was given, since leaving it out is valid. A path is
    // a bus number, a hyphen and ports separated by dots, so "1-1.2" passes and "1.2" fails.
    if (parser.isSet(device_) && !portPath.match(port(parser)).hasMatch())
        return QStringLiteral("'%1' is not a USB port path such as 1-1.2.").arg(port(parser));
    // A malformed path is reported first, even when both options are given.
    if (parser.isSet(device_) && parser.isSet(listDevices_))
        return QStringLiteral("--device and --list-devices cannot be used together.");
    return {};
}

QString DeviceOptions::port(const QCommandLineParser& parser) const
{
    return parser.value(device_);
}

bool DeviceOptions::listDevices(const QCommandLineParser& parser) const
{
    return parser.isSet(listDevices_);
}
