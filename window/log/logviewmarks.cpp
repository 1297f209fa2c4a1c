// The log view's marked lines: marking the lines at the cursor and going from mark to mark.
#include "window/log/logview.h"

std::pair<std::uint64_t, std::uint64_t> LogView::linesAtCursor() const
{
    if (selection_.isPlaced() && store_.contains(selection_.begin().line))
        return selection_.lines();
    // The open last line is empty until something arrives on it.
    const std::uint64_t last = store_.lastId();
    const bool lastEmpty = store_.line(last).isEmpty() && last > store_.firstId();
    return {last - lastEmpty, last - lastEmpty};
}

void LogView::toggleMarks()
{
    const auto [first, last] = linesAtCursor();
    marked_.toggle(first, last);
    repaintAll();
}

void LogView::goToMark(bool forward)
{
    const auto [first, last] = linesAtCursor();
    const std::optional<std::uint64_t> to = forward ? marked_.next(last) : marked_.previous(first);
    if (!to)
        return;
    selection_.start(store_, {*to, 0}, LogSelection::Unit::Line);
    bringIntoView({*to, 0});
    repaintAll();
    emit selectionChanged();
}
