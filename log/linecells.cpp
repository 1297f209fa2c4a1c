#include "log/linecells.h"

LineCells::Line LineCells::line(std::uint64_t id)
{
    return {hasDayRow(store_, id, times_) ? localTimes_.dateText(store_.time(id)) : QString(),
            timeText(id), store_.line(id),
            hasHexColumn(store_, id, hexChars_) ? hexcolumn::of(store_.line(id)) : QString()};
}

QString LineCells::textPrefix(std::uint64_t id)
{
    const QString time = timeText(id);
    if (time.isEmpty())
        return {};
    const QString day =
        hasDayRow(store_, id, times_) ? localTimes_.dayLine(store_.time(id)) + u'\n' : QString();
    return day + time + u' ';
}

QString LineCells::textSuffix(std::uint64_t id) const
{
    return hasHexColumn(store_, id, hexChars_) ? hexcolumn::suffix(store_.line(id)) : QString();
}

LineStore::LinePrefix LineCells::textPrefixes()
{
    if (times_ == LineTimes::Hidden)
        return {};
    return [this](std::uint64_t id) { return textPrefix(id); };
}

LineStore::LinePrefix LineCells::textSuffixes() const
{
    if (!hexChars_)
        return {};
    return [this](std::uint64_t id) { return textSuffix(id); };
}

QString LineCells::text(LogPosition from, LogPosition to, bool withoutSequences)
{
    return store_.text(from, to, textPrefixes(), withoutSequences, textSuffixes());
}

QByteArray LineCells::utf8Text(LogPosition from, LogPosition to, bool withoutSequences)
{
    return store_.utf8Text(from, to, textPrefixes(), withoutSequences, textSuffixes());
}

QString LineCells::timeText(std::uint64_t id)
{
    // The pieces of a long line share its first row's time; the open line has none until
    // something arrives on it.
    const bool piece = id != store_.firstId() && store_.continuesPrevious(id);
    if (times_ == LineTimes::Hidden || piece || !store_.hasTime(id))
        return {};
    const LineTime time = store_.time(id);
    const std::optional<LineTime> before = store_.timeBefore(id);
    // The first line of a run has no line before it: its time of day is where the deltas start.
    if (times_ == LineTimes::TimeOfDay || !before)
        return localTimes_.timeOfDay(time);
    return LocalTimes::sincePrevious(time - *before);
}
