#pragma once

#include "log/linestore.h"
#include "log/logposition.h"

#include <cstdint>
#include <utility>

// What the user selected in the log: from a pivot (where the press was) to where the drag or the
// Shift+click is, in characters, whole words or whole lines. Places are line ids and columns,
// so the selection stays on its text while lines arrive and are dropped.
class LogSelection
{
public:
    enum class Unit { Character, Word, Line };

    void start(const LineStore& store, LogPosition at, Unit unit);
    void extendTo(const LineStore& store, LogPosition at);
    void selectAll(const LineStore& store);
    void clear()
    {
        begin_ = end_ = pivotBegin_ = pivotEnd_ = {};
        placed_ = false;
    }
    // After the oldest lines are dropped: what is gone leaves the selection.
    void keepFrom(const LineStore& store);

    bool isEmpty() const { return begin_ == end_; }
    // Whether a click or a selection put a place in the log, empty or not: the caret, at begin().
    bool isPlaced() const { return placed_; }
    LogPosition begin() const { return begin_; }
    LogPosition end() const { return end_; }
    // The lines it is on, first and last; a selection that ends at a line's start leaves that
    // line out, as editors do.
    std::pair<std::uint64_t, std::uint64_t> lines() const
    {
        const bool endsAtStart = end_.column == 0 && end_.line > begin_.line;
        return {begin_.line, endsAtStart ? end_.line - 1 : end_.line};
    }
    // While sequences are hidden, they take no part in a word and are left out of the text.
    void setSequencesHidden(bool hidden) { sequencesHidden_ = hidden; }
    QString text(const LineStore& store) const
    {
        return store.text(begin_, end_, {}, sequencesHidden_);
    }
    // Its first line only, without the line break: what a search starts from. Never builds the
    // text of the lines after it, however many are selected.
    QString firstLine(const LineStore& store) const;

private:
    // The unit around at: the word or the line it is in, or at itself.
    std::pair<LogPosition, LogPosition> unitAt(const LineStore& store, LogPosition at) const;

    Unit unit_ = Unit::Character;
    bool sequencesHidden_ = true;
    bool placed_ = false;
    LogPosition pivotBegin_;
    LogPosition pivotEnd_;
    LogPosition begin_;
    LogPosition end_;
};
