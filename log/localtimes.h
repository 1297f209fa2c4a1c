#pragma once

#include "log/linetime.h"

#include <QDate>
#include <QString>

// Wall-clock times as the local calendar and clock read them, for the time column and the
// record's date lines. Converting to local time costs microseconds, so it is done once per second
// of wall time for the clock and once per day for the date, and kept: lines that arrive within
// one second cost a division, a date within the day two comparisons. Not thread-safe: each user
// keeps its own.
class LocalTimes
{
public:
    QDate date(LineTime time);
    // "2024-03-11"
    QString dateText(LineTime time);
    // "12:04:05.123": 24 hours, to the millisecond, whatever the locale.
    QString timeOfDay(LineTime time);
    // "+0.012", "+75.000", "-1.500": seconds to the millisecond, signed.
    static QString sincePrevious(LineTime delta);
    // The line a text puts before the first line of a new day: "==== 2024-03-12 ====".
    QString dayLine(LineTime time);
    // The local offset from UTC at time, in seconds.
    int offsetFromUtc(LineTime time);
    // "+03:00", "-09:30".
    static QString offsetText(int offsetFromUtc);
    // The line a record puts before the first line after the offset changed, which says the day
    // too: "==== 2024-10-27, UTC+01:00 ====".
    QString offsetLine(LineTime time);

private:
    void convert(LineTime time);

    qint64 second_ = 0;
    bool converted_ = false;
    QString clock_; // "12:04:05." of second_
    // The local day last asked for, and when it starts and ends; empty at first.
    QDate date_;
    LineTime dayStart_ = 0;
    LineTime dayEnd_ = 0;
    // The second whose offset was last asked for, and the offset.
    qint64 offsetSecond_ = 0;
    bool offsetKnown_ = false;
    int offset_ = 0;
};
