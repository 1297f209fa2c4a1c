/*
 * Keeps the line and byte pauses in a QSettings file. Reading goes through readPause(), which
 * turns a missing, negative or non-numeric value into zero and caps the rest. Writing stores the
 * value as given and syncs at once, and checkStatus() reports an object's first failure.
 */
#include "window/settings.h"

#include <cstdio>

namespace
{
const QString kApplication = QStringLiteral("quellon-debug-terminal");
const QString kLinePause = QStringLiteral("send/linePauseMs");
const QString kBytePause = QStringLiteral("send/bytePauseMs");
} // namespace

Settings::Settings()
    : settings_(QSettings::NativeFormat, QSettings::UserScope, kApplication, kApplication)
{
    checkStatus("read");
}

Settings::Settings(const QString& fileName) : settings_(fileName, QSettings::NativeFormat)
{
    checkStatus("read");
}

std::chrono::milliseconds Settings::linePause() const
{
    return readPause(kLinePause, kMaxLinePause);
}

void Settings::setLinePause(std::chrono::milliseconds pause)
{
    write(kLinePause, qint64(pause.count()));
}

std::chrono::milliseconds Settings::bytePause() const
{
    return readPause(kBytePause, kMaxBytePause);
}

void Settings::setBytePause(std::chrono::milliseconds pause)
{
    write(kBytePause, qint64(pause.count()));
}

std::chrono::milliseconds Settings::readPause(const QString& key,
                                              std::chrono::milliseconds max) const
{
    // A value edited by hand into something else counts as no pause.
    bool valid = false;
    const qint64 value = settings_.value(key).toLongLong(&valid);
    if (!valid || value < 0)
        return {};
    // With the line maximum of 10000, a stored 25000 gives 10000 ms; a stored -5 has already given
    // 0.
    return std::min(std::chrono::milliseconds(value), max);
}

void Settings::write(const QString& key, const QVariant& value)
{
    settings_.setValue(key, value);
    // Without this QSettings may write later, and the status checked next would not cover this
    // value.
    settings_.sync();
    checkStatus("written");
}

void Settings::checkStatus(const char* doing) const
{
    if (settings_.status() == QSettings::NoError || warned_)
        return;
    // One line per object: after a failed read, failed writes stay silent.
    warned_ = true;
    std::fprintf(stderr, "quellon-debug-terminal: the settings file %s cannot be %s; ignored\n",
                 qPrintable(settings_.fileName()), doing);
}
