#pragma once

#include <QCommandLineOption>
#include <QString>

class QCommandLineParser;

// The options both programs take to choose the device: --device PORT and --list-devices.
class DeviceOptions
{
public:
    DeviceOptions();

    void addTo(QCommandLineParser& parser) const;
    // After parsing: why the options cannot be used, or an empty text.
    QString mistake(const QCommandLineParser& parser) const;
    // The port path given ("1-1.2"); empty: any port.
    QString port(const QCommandLineParser& parser) const;
    bool listDevices(const QCommandLineParser& parser) const;

private:
    QCommandLineOption device_;
    QCommandLineOption listDevices_;
};
