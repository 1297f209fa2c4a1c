#pragma once

#include "terminal/linestore.h"
#include "terminal/logposition.h"

#include <optional>

// The log's lines wrapped at a width of columns characters, every byte one cell: a line takes
// max(1, ceil(length / columns)) rows, so wrapping needs no layout and is done when drawing.
class LogRows
{
public:
    LogRows(const LineStore& store, qsizetype columns);

    qsizetype columns() const { return columns_; }
    qsizetype rowsOf(std::uint64_t line) const;
    // from moved by delta rows (down when positive), kept between the first and the last row.
    RowAnchor moved(RowAnchor from, qsizetype delta) const;
    // The top row that shows the log's last row at the bottom of a view of viewRows rows.
    RowAnchor bottomTop(qsizetype viewRows) const;
    // The place at column of the row-th row below top; past a line's end it is that end, past the
    // log's end the log's end.
    LogPosition positionAt(RowAnchor top, qsizetype row, qsizetype column) const;
    // The row below top that shows at, if it is within maxRows rows of top.
    std::optional<qsizetype> rowOf(RowAnchor top, LogPosition at, qsizetype maxRows) const;

private:
    const LineStore& store_;
    const qsizetype columns_;
};
