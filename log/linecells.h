#pragma once

#include "log/linestore.h"
#include "log/localtimes.h"

#include <QByteArrayView>
#include <QString>

// Whether the log shows the time every line arrived, and how.
enum class LineTimes { Hidden, TimeOfDay, SincePrevious };

// How the lines of a store look on screen, before any widget draws them: the time column's text
// on a line's first row, a row with the date before the first line of a new day, and the line's
// characters, one cell each. The same times go before the lines of a copy or a save.
class LineCells
{
public:
    // The column's width in cells, not counting the gap after it: "12:04:05.123".
    static constexpr qsizetype kTimeCells = 12;

    struct Line {
        QString day;         // where the day changes: the date, on a row before the line
        QString time;        // on the line's first row; empty where no time is shown
        QByteArrayView text; // one cell a byte
    };

    LineCells(const LineStore& store, LineTimes times) : store_(store), times_(times) {}

    Line line(std::uint64_t id);
    // What a text puts before line id: the day's line where it changes, and the time and a space.
    QString textPrefix(std::uint64_t id);
    // textPrefix for LineStore::text while the times are shown; nothing while they are not.
    LineStore::LinePrefix textPrefixes();
    LineTimes times() const { return times_; }
    const LineStore& store() const { return store_; }

    static bool hasDayRow(const LineStore& store, std::uint64_t id, LineTimes times)
    {
        return times != LineTimes::Hidden && store.startsDay(id);
    }

private:
    QString timeText(std::uint64_t id);

    const LineStore& store_;
    const LineTimes times_;
    LocalTimes localTimes_;
};
