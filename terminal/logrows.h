#pragma once

#include "terminal/linecells.h"
#include "terminal/linestore.h"
#include "terminal/logposition.h"

#include <algorithm>
#include <optional>

// The log's lines wrapped at a width of columns characters, every byte one cell: a line takes
// max(1, ceil(length / columns)) rows, so wrapping needs no layout and is done when drawing. With
// the times shown, the first line of a new day has a row with the date before its text.
class LogRows
{
public:
    LogRows(const LineStore& store, qsizetype columns, LineTimes times = LineTimes::Hidden);

    qsizetype columns() const { return columns_; }
    // Inline: walking rows asks for them for every line it passes.
    qsizetype rowsOf(std::uint64_t line) const
    {
        const qsizetype length = store_.line(line).size();
        return leadRows(line) + std::max<qsizetype>(1, (length + columns_ - 1) / columns_);
    }
    // The rows before a line's text: its date row, if it has one.
    qsizetype leadRows(std::uint64_t line) const
    {
        return LineCells::hasDayRow(store_, line, times_) ? 1 : 0;
    }
    // from moved by delta rows (down when positive), kept between the first and the last row.
    RowAnchor moved(RowAnchor from, qsizetype delta) const;
    // The top row that shows the log's last row at the bottom of a view of viewRows rows.
    RowAnchor bottomTop(qsizetype viewRows) const;
    // The row that shows at; a place at the end of a full row is shown at that row's end.
    RowAnchor rowAt(LogPosition at) const;
    // The column of its line that a row starts with.
    qsizetype firstColumnOf(RowAnchor row) const;
    // The place at column of the row-th row below top; past a line's end it is that end, past the
    // log's end the log's end.
    LogPosition positionAt(RowAnchor top, qsizetype row, qsizetype column) const;
    // The row below top that shows at, if it is within maxRows rows of top.
    std::optional<qsizetype> rowOf(RowAnchor top, LogPosition at, qsizetype maxRows) const;

private:
    const LineStore& store_;
    const qsizetype columns_;
    const LineTimes times_;
};
