#pragma once

#include <QString>

// The connection states as the status bar names them.
namespace statustexts {
inline QString notConnected() { return QStringLiteral("Устройство не подключено!"); }
inline QString connected() { return QStringLiteral("Устройство подключено"); }
inline QString initialising() { return QStringLiteral("Инициализация устройства"); }
} // namespace statustexts
