/*
 * Takes the system's wall-clock time from Qt, in UTC milliseconds.
 */
#include "log/linetime.h"

#include <QDateTime>

LineTime wallClockNow()
{
    return QDateTime::currentMSecsSinceEpoch();
}
