#pragma once

#include "log/linecells.h"
#include "log/linelayout.h"
#include "log/linestore.h"
#include "log/logposition.h"

#include <algorithm>
#include <optional>

// The log's lines wrapped at a width of columns cells: a line takes max(1, ceil(width / columns))
// rows, its width kept by the store (TABs expanded, escape sequences hidden while colours are
// shown), so wrapping needs no layout and is done when drawing. With the times shown, the first
// line of a new day has a row with the date before its text; with a hex row's characters shown,
// the row is as wide as a full one with them, or, where they do not fit beside it, takes a row
// more for them. Places are columns of a line's bytes; only lines with a TAB or a sequence are
// laid out to map them to cells.
class LogRows
{
public:
    LogRows(const LineStore& store, qsizetype columns, ShownColumns shown = {},
            bool colours = true);

    const LineStore& store() const { return store_; }
    qsizetype columns() const { return columns_; }
    // Inline: walking rows asks for them for every line it passes.
    qsizetype rowsOf(std::uint64_t line) const
    {
        return leadRows(line) + std::max<qsizetype>(1, (widthOf(line) + columns_ - 1) / columns_);
    }
    qsizetype widthOf(std::uint64_t line) const
    {
        if (LineCells::hasHexColumn(store_, line, hexChars_))
            return hexColumnCell() + hexcolumn::kWidth - hexcolumn::kBarCell;
        if (colours_)
            return store_.cells(line);
        const QByteArrayView bytes = store_.line(line);
        return store_.hasTab(line) ? LineLayout::tabbedWidth(bytes) : bytes.size();
    }
    // The cell of a hex row's line that its characters start at: two after a full row where
    // they fit beside it, else the first of a row of their own below it.
    qsizetype hexColumnCell() const
    {
        if (columns_ >= hexcolumn::kWidth)
            return hexcolumn::kBarCell;
        return (hexcolumn::kRowCells + columns_ - 1) / columns_ * columns_;
    }
    // The rows before a line's text: its date row, if it has one.
    qsizetype leadRows(std::uint64_t line) const
    {
        return LineCells::hasDayRow(store_, line, times_) ? 1 : 0;
    }
    // Whether a line's columns are its cells, with nothing to lay out.
    bool isPlain(std::uint64_t line) const
    {
        return !store_.hasTab(line) && !(colours_ && store_.hasEscape(line));
    }
    LineLayout layoutOf(std::uint64_t line) const
    {
        return LineLayout(store_.line(line), store_.startParser(line), colours_);
    }
    // from moved by delta rows (down when positive), kept between the first and the last row.
    RowAnchor moved(RowAnchor from, qsizetype delta) const;
    // The top row that shows the log's last row at the bottom of a view of viewRows rows.
    RowAnchor bottomTop(qsizetype viewRows) const;
    // The row that shows at; a place at the end of a full row is shown at that row's end.
    RowAnchor rowAt(LogPosition at) const;
    // The cell of its line that at is drawn at.
    qsizetype cellOf(LogPosition at) const;
    // The cell, and the column, of its line that a row starts with.
    qsizetype firstCellOf(RowAnchor row) const;
    qsizetype firstColumnOf(RowAnchor row) const;
    // The place at cell of the row-th row below top: before the character drawn there, or after
    // it when nearestGap and cell is in its right half. Past a line's end it is that end, past the
    // log's end the log's end.
    LogPosition positionAt(RowAnchor top, qsizetype row, qreal cell, bool nearestGap = false) const;
    // The row below top that shows at, if it is within maxRows rows of top.
    std::optional<qsizetype> rowOf(RowAnchor top, LogPosition at, qsizetype maxRows) const;

private:
    const LineStore& store_;
    const qsizetype columns_;
    const LineTimes times_;
    const bool hexChars_;
    const bool colours_;
};
