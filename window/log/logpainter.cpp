#include "window/log/logpainter.h"

#include <QPainter>
#include <algorithm>
#include <limits>

LogPainter::LogPainter(const LogLook& look, LineCells& cells, const LogSelection& selection,
                       const LogSearch& search, std::optional<LogPosition> currentMatch,
                       const MarkedLines& marked)
    : look_(look), cells_(cells), selection_(selection), search_(search),
      currentMatch_(currentMatch), marked_(marked)
{
}

LineMarks LogPainter::marksFor(std::uint64_t line) const
{
    LineMarks marks;
    if (!selection_.isEmpty() && line >= selection_.begin().line && line <= selection_.end().line) {
        marks.selectedFrom = line == selection_.begin().line ? selection_.begin().column : 0;
        marks.selectedTo = line == selection_.end().line ? selection_.end().column
                                                         : std::numeric_limits<qsizetype>::max();
    }
    if (search_.isActive()) {
        marks.matches = search_.matchesIn(cells_.store(), line);
        if (currentMatch_ && currentMatch_->line == line)
            marks.currentMatch = currentMatch_->column;
    }
    return marks;
}

// Under the row's text, which its own backgrounds and the selection still cover; the bar fills
// the margin, where no text is drawn.
void LogPainter::paintMarkedRow(QPainter& painter, int y, qreal right) const
{
    painter.fillRect(QRectF(0, y, right, look_.lineHeight), look_.markedRow);
    painter.fillRect(QRectF(0, y, look_.margin - 1, look_.lineHeight), look_.mark);
}

void LogPainter::paintTimeColumn(QPainter& painter, int y, const QString& text) const
{
    if (text.isEmpty())
        return;
    painter.setPen(look_.time);
    // Right-aligned, so that deltas line up on their decimal points.
    const qreal width = LineCells::kTimeCells * look_.cellWidth;
    painter.drawText(
        QPointF(look_.margin + width - text.size() * look_.cellWidth, y + look_.ascent), text);
}

void LogPainter::paintDayRow(QPainter& painter, int y, const QString& date, qreal textLeft,
                             qreal right) const
{
    paintTimeColumn(painter, y, date);
    // A rule across the text's width, so that a new day stands out when scrolling past it.
    painter.setPen(look_.time);
    const qreal middle = y + look_.lineHeight / 2.0;
    painter.drawLine(QPointF(textLeft, middle), QPointF(right, middle));
}

// The part of a hex row's column, which starts at its line's cell start, that falls in the row
// from its line's cell first on; muted, as the times are, for it is no text of the log.
void LogPainter::paintHexColumn(QPainter& painter, QPointF at, const QString& column,
                                std::pair<qsizetype, qsizetype> startAndFirst,
                                qsizetype cells) const
{
    const auto [start, first] = startAndFirst;
    const qsizetype from = std::max(start, first);
    const qsizetype to = std::min(start + column.size(), first + cells);
    if (from >= to)
        return;
    painter.setPen(look_.time);
    painter.drawText(QPointF(at.x() + (from - first) * look_.cellWidth, at.y() + look_.ascent),
                     column.sliced(from - start, to - from));
}

void LogPainter::paint(QPainter& painter, const LogRows& rows, RowAnchor top, qreal textLeft,
                       std::pair<int, int> heights) const
{
    painter.setFont(look_.font);
    const auto [from, to] = heights;
    const qsizetype columns = rows.columns();
    const qreal right = textLeft + columns * look_.cellWidth;
    const LineStore& store = cells_.store();
    int y = 0;
    for (std::uint64_t id = top.line; y < to && id <= store.lastId(); ++id) {
        const qsizetype lineRows = rows.rowsOf(id);
        qsizetype row = id == top.line ? top.row : 0;
        // A line wholly above the heights is passed without reading it.
        const int below = y + int(lineRows - row) * look_.lineHeight;
        if (below <= from) {
            y = below;
            continue;
        }
        const LineCells::Line line = cells_.line(id);
        const LineMarks marks = marksFor(id);
        const bool marked = marked_.contains(id);
        const LineLayout layout = rows.layoutOf(id);
        const qsizetype lead = rows.leadRows(id);
        for (; row < lineRows && y < to; ++row, y += look_.lineHeight) {
            if (y + look_.lineHeight <= from)
                continue;
            if (row < lead) {
                paintDayRow(painter, y, line.day, textLeft, right);
                continue;
            }
            if (marked)
                paintMarkedRow(painter, y, right);
            if (row == lead)
                paintTimeColumn(painter, y, line.time);
            paintLogRow(painter, look_, QPointF(textLeft, y), line.text, layout,
                        {(row - lead) * columns, columns}, marks);
            paintHexColumn(painter, QPointF(textLeft, y), line.hexColumn,
                           {rows.hexColumnCell(), (row - lead) * columns}, columns);
        }
    }
}
