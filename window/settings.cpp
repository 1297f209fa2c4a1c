#include "window/settings.h"

#include <cstdio>

namespace
{
const QString kName = QStringLiteral("quellon-debug-terminal");
const QString kLineTimesShown = QStringLiteral("log/lineTimes");
const QString kLineTimeDeltas = QStringLiteral("log/lineTimeDeltas");
} // namespace

Settings::Settings() : settings_(QSettings::NativeFormat, QSettings::UserScope, kName, kName)
{
    checkStatus("read");
}

bool Settings::flag(const QString& key) const
{
    return settings_.value(key, false).toBool();
}

void Settings::setFlag(const QString& key, bool on)
{
    settings_.setValue(key, on);
    settings_.sync();
    checkStatus("written");
}

void Settings::checkStatus(const char* what)
{
    if (settings_.status() == QSettings::NoError || complained_)
        return;
    complained_ = true;
    std::fprintf(stderr, "quellon-debug-terminal: the settings file %s could not be %s; ignored\n",
                 qPrintable(settings_.fileName()), what);
}

bool Settings::lineTimesShown() const
{
    return flag(kLineTimesShown);
}

void Settings::setLineTimesShown(bool shown)
{
    setFlag(kLineTimesShown, shown);
}

bool Settings::lineTimeDeltas() const
{
    return flag(kLineTimeDeltas);
}

void Settings::setLineTimeDeltas(bool deltas)
{
    setFlag(kLineTimeDeltas, deltas);
}
