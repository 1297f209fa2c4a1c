/*
 * Reads the system clock as milliseconds since the Unix epoch, in UTC.
 */
#include "terminal/linetime.h"

#include <QDateTime>

LineTime wallClockNow()
{
    return QDateTime::currentMSecsSinceEpoch();
}
