/*
 * Maps places in the log to wrapped screen rows and back. A byte column becomes a cell, through a
 * layout only when the line is not plain, and the cell divided by columns_ gives the row, counted
 * after any date row. Moves by rows walk line by line and stop at the log's ends. The store is
 * held by reference, so it must outlive this object.
 */
#include "log/logrows.h"

#include <algorithm>

LogRows::LogRows(const LineStore& store, qsizetype columns, ShownColumns shown, bool colours)
    : store_(store), columns_(std::max<qsizetype>(columns, 1)), times_(shown.times),
      hexChars_(shown.hexChars), colours_(colours)
{
}

RowAnchor LogRows::rowAt(LogPosition at) const
{
    const qsizetype cell = cellOf(at);
    qsizetype row = cell / columns_;
    // At 80 columns, the end of a 160-cell line is cell 160, which divides to row 2, but the line
    // has only rows 0 and 1; the place goes to row 1.
    if (row > 0 && cell % columns_ == 0 && at.column == store_.line(at.line).size())
        --row;
    return {at.line, leadRows(at.line) + row};
}

qsizetype LogRows::cellOf(LogPosition at) const
{
    return isPlain(at.line) ? at.column : layoutOf(at.line).cellOf(at.column);
}

qsizetype LogRows::firstCellOf(RowAnchor row) const
{
    return std::max<qsizetype>(row.row - leadRows(row.line), 0) * columns_;
}

qsizetype LogRows::firstColumnOf(RowAnchor row) const
{
    const qsizetype cell = firstCellOf(row);
    return cell == 0 || isPlain(row.line) ? cell : layoutOf(row.line).columnFrom(cell);
}

RowAnchor LogRows::moved(RowAnchor from, qsizetype delta) const
{
    RowAnchor at{std::clamp(from.line, store_.firstId(), store_.lastId()), 0};
    at.row = std::clamp<qsizetype>(from.row, 0, rowsOf(at.line) - 1);
    while (delta > 0) {
        const qsizetype below = rowsOf(at.line) - 1 - at.row;
        if (delta <= below)
            return {at.line, at.row + delta};
        if (at.line == store_.lastId())
            return {at.line, at.row + below};
        // Leaving a line costs the rows below plus one. From row 1 of 3 with delta 4, below is 1,
        // so 2 remain at the next line's first row.
        delta -= below + 1;
        at = {at.line + 1, 0};
    }
    while (delta < 0) {
        if (-delta <= at.row)
            return {at.line, at.row + delta};
        if (at.line == store_.firstId())
            return {at.line, 0};
        delta += at.row + 1;
        at = {at.line - 1, rowsOf(at.line - 1) - 1};
    }
    return at;
}

RowAnchor LogRows::bottomTop(qsizetype viewRows) const
{
    const std::uint64_t last = store_.lastId();
    return moved({last, rowsOf(last) - 1}, -(std::max<qsizetype>(viewRows, 1) - 1));
}

LogPosition LogRows::positionAt(RowAnchor top, qsizetype row, qreal cell, bool nearestGap) const
{
    const RowAnchor target = moved(top, row);
    const qsizetype length = store_.line(target.line).size();
    // moved stops at the log's last row, so a row that lands where the one above it does lies past
    // the end.
    if (row > 0 && target == moved(top, row - 1))
        return {target.line, length}; // below the last row
    // On the date row a place is at the line's start.
    if (target.row < leadRows(target.line))
        return {target.line, 0};
    const qreal at = qreal(firstCellOf(target)) + std::clamp<qreal>(cell, 0, qreal(columns_));
    if (isPlain(target.line))
        return {target.line, std::min(length, qsizetype(at + (nearestGap ? 0.5 : 0.0)))};
    const auto [column, rightHalf] = layoutOf(target.line).columnAt(at);
    return {target.line, std::min(length, column + (nearestGap && rightHalf ? 1 : 0))};
}

std::optional<qsizetype> LogRows::rowOf(RowAnchor top, LogPosition at, qsizetype maxRows) const
{
    if (!store_.contains(at.line) || at.line < top.line)
        return std::nullopt;
    // Rows are counted from the start of top's line, so the ones above top are taken off first.
    qsizetype row = -top.row;
    for (std::uint64_t line = top.line; line < at.line; ++line) {
        row += rowsOf(line);
        if (row > maxRows)
            return std::nullopt;
    }
    row += rowAt(at).row;
    if (row < 0 || row > maxRows)
        return std::nullopt;
    return row;
}
