/*
 * Keeps a selection as the span over two units: the pivot set by start() and the unit at the place
 * last given to extendTo(). Both come from unitAt(), which widens a place according to unit_, so
 * start() sets unit_ before calling it. When old lines are dropped, keepFrom() pulls pivot and
 * span inside what is left.
 */
#include "log/logselection.h"

#include "log/linelayout.h"
#include "log/windows1251.h"

#include <QChar>
#include <algorithm>
#include <optional>

namespace
{
bool isWordByte(char byte)
{
    const QChar ch(windows1251::toChar(static_cast<unsigned char>(byte)));
    return ch.isLetterOrNumber() || ch == u'_';
}
} // namespace

void LogSelection::start(const LineStore& store, LogPosition at, Unit unit)
{
    unit_ = unit;
    placed_ = true;
    std::tie(pivotBegin_, pivotEnd_) = unitAt(store, at);
    begin_ = pivotBegin_;
    end_ = pivotEnd_;
}

void LogSelection::extendTo(const LineStore& store, LogPosition at)
{
    // The span is rebuilt from the pivot each time, so dragging back shrinks it. With a pivot word
    // at columns 5 to 9, a place in a word at 1 to 4 gives 1 to 9.
    const auto [unitBegin, unitEnd] = unitAt(store, at);
    begin_ = std::min(pivotBegin_, unitBegin);
    end_ = std::max(pivotEnd_, unitEnd);
}

void LogSelection::selectAll(const LineStore& store)
{
    unit_ = Unit::Character;
    placed_ = true;
    pivotBegin_ = begin_ = store.start();
    pivotEnd_ = end_ = store.end();
}

QString LogSelection::firstLine(const LineStore& store) const
{
    const LogPosition to = end_.line == begin_.line ? end_ : LogPosition{begin_.line + 1, 0};
    // The range stops at the start of the next line, so there is at most one break to cut at.
    // Without one, indexOf() gives -1 and left(-1) returns the whole string.
    const QString text = store.text(begin_, to, {}, sequencesHidden_);
    return text.left(text.indexOf(u'\n'));
}

void LogSelection::keepFrom(const LineStore& store)
{
    if (end_ < store.start()) {
        clear();
        return;
    }
    begin_ = std::max(begin_, store.start());
    // end_ is not before the store's start here, so begin_ <= end_ holds, as std::clamp requires.
    pivotBegin_ = std::clamp(pivotBegin_, begin_, end_);
    pivotEnd_ = std::clamp(pivotEnd_, begin_, end_);
}

std::pair<LogPosition, LogPosition> LogSelection::unitAt(const LineStore& store,
                                                         LogPosition at) const
{
    if (!store.contains(at.line))
        return {at, at};
    const QByteArrayView line = store.line(at.line);
    at.column = std::clamp<qsizetype>(at.column, 0, line.size());
    if (unit_ == Unit::Line)
        return {{at.line, 0}, {at.line, line.size()}};
    if (unit_ == Unit::Character)
        return {at, at};
    // The letters of a colour sequence are no part of the word beside it.
    const std::optional<LineLayout> layout =
        sequencesHidden_ && store.hasEscape(at.line)
            ? std::optional(LineLayout(line, store.startParser(at.line), true))
            : std::nullopt;
    const auto inWord = [&](qsizetype column) {
        return isWordByte(line[column]) && !(layout && layout->isHidden(column));
    };
    qsizetype begin = at.column;
    qsizetype end = at.column;
    if (end < line.size() && inWord(end)) {
        while (begin > 0 && inWord(begin - 1))
            --begin;
        while (end < line.size() && inWord(end))
            ++end;
    } else if (end < line.size()) {
        ++end; // a double click on a space or a sign takes that one character
    }
    return {{at.line, begin}, {at.line, end}};
}
