#pragma once

#include "log/hexcolumn.h"
#include "log/linestore.h"
#include "log/localtimes.h"

#include <QByteArrayView>
#include <QString>

// Whether the log shows the time every line arrived, and how.
enum class LineTimes { Hidden, TimeOfDay, SincePrevious };

// What the log shows beside its lines' text: the time column, and the characters of each hex row
// after it. A LineTimes alone is the time column without the characters.
struct ShownColumns {
    ShownColumns(LineTimes times = LineTimes::Hidden, bool hexChars = false)
        : times(times), hexChars(hexChars)
    {
    }
    LineTimes times;
    bool hexChars;
};

// How the lines of a store look on screen, before any widget draws them: the time column's text
// on a line's first row, a row with the date before the first line of a new day, the line's
// characters, one cell each, and a hex row's bytes as characters after them (hexcolumn.h). The
// same times go before, and the same characters after, the lines of a copy or a save.
class LineCells
{
public:
    // The column's width in cells, not counting the gap after it: "12:04:05.123".
    static constexpr qsizetype kTimeCells = 12;

    struct Line {
        QString day;         // where the day changes: the date, on a row before the line
        QString time;        // on the line's first row; empty where no time is shown
        QByteArrayView text; // one cell a byte
        QString hexColumn;   // where LogRows places it; empty where none is shown
    };

    LineCells(const LineStore& store, ShownColumns columns)
        : store_(store), times_(columns.times), hexChars_(columns.hexChars)
    {
    }

    Line line(std::uint64_t id);
    // What a text puts before line id: the day's line where it changes, and the time and a space.
    QString textPrefix(std::uint64_t id);
    // What a text puts after line id: a hex row's characters, where they are shown.
    QString textSuffix(std::uint64_t id) const;
    // textPrefix and textSuffix for LineStore::text while they give anything.
    LineStore::LinePrefix textPrefixes();
    LineStore::LinePrefix textSuffixes() const;
    // The text from one place to another as a copy gives it: with what is shown beside the lines.
    QString text(LogPosition from, LogPosition to, bool withoutSequences);
    QByteArray utf8Text(LogPosition from, LogPosition to, bool withoutSequences);
    LineTimes times() const { return times_; }
    const LineStore& store() const { return store_; }

    static bool hasDayRow(const LineStore& store, std::uint64_t id, LineTimes times)
    {
        return times != LineTimes::Hidden && store.startsDay(id);
    }
    static bool hasHexColumn(const LineStore& store, std::uint64_t id, bool hexChars)
    {
        return hexChars && store.isHexRow(id) && hexcolumn::fits(store.line(id));
    }

private:
    QString timeText(std::uint64_t id);

    const LineStore& store_;
    const LineTimes times_;
    const bool hexChars_;
    LocalTimes localTimes_;
};
