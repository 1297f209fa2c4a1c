#pragma once

#include "terminal/errorreason.h"

#include <QString>
#include <QStringList>

// The connection states as the status bar names them.
namespace statustexts
{
inline QString notConnected()
{
    return QStringLiteral("Устройство не подключено!");
}
inline QString connected()
{
    return QStringLiteral("Устройство подключено");
}
inline QString initialising()
{
    return QStringLiteral("Инициализация устройства");
}
// The device is plugged in, but this user may not open it (see the udev rule in docs/install.md).
inline QString accessDenied()
{
    return QStringLiteral("Нет доступа к устройству!");
}

// The device is there, but another program has claimed its interface.
inline QString busy()
{
    return QStringLiteral("Устройство занято другой программой");
}
// libusb could not be started at all; error is the negative errno it gave.
inline QString usbUnavailable(int error)
{
    return QStringLiteral("USB недоступен: ") + errorReason(error);
}

// Every text the status panel can show, so the panel can be made wide enough for the longest.
inline QStringList all()
{
    return {notConnected(), connected(), initialising(),
            accessDenied(), busy(),      usbUnavailable(-5)};
}
} // namespace statustexts
