/*
 * Draws one screen row of a log line in layers. Run backgrounds, match marks and the selection are
 * filled over one another, each cut to the cells the row shows. Text runs come last, split into
 * pieces of one colour so that selected characters take their own, with a box in place of a byte
 * that has no glyph.
 */
#include "window/log/logrowpainter.h"

#include "log/windows1251.h"
#include "window/log/ansipalette.h"

#include <QPainter>
#include <algorithm>

namespace
{

// Bytes that a text layout would give no width or a width of its own: drawn as boxes.
bool isBoxed(unsigned char byte)
{
    return !windows1251::hasGlyph(byte);
}

// One row being drawn: its corner and the line's cells it shows, first to end.
struct Row {
    QPointF at;
    qsizetype first;
    qsizetype end;

    // Cells are counted from the start of the line, so the row's first cell is taken off: with
    // first 80, cell 85 lies five cell widths right of the row's corner.
    QRectF cells(const LogLook& look, qsizetype from, qsizetype to) const
    {
        return QRectF(at.x() + (from - first) * look.cellWidth, at.y(),
                      (to - from) * look.cellWidth, look.lineHeight);
    }
    void fill(QPainter& painter, const LogLook& look, qsizetype from, qsizetype to,
              const QColor& colour) const
    {
        from = std::max(from, first);
        to = std::min(to, end);
        if (from < to)
            painter.fillRect(cells(look, from, to), colour);
    }
};

void drawText(QPainter& painter, const LogLook& look, const Row& row, QByteArrayView bytes,
              qsizetype cell, const QColor& colour)
{
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        text[i] = QChar(windows1251::toChar(static_cast<unsigned char>(bytes[i])));
    painter.setPen(colour);
    // Qt takes this point as the baseline, hence the ascent added to the row's top.
    painter.drawText(
        QPointF(row.at.x() + (cell - row.first) * look.cellWidth, row.at.y() + look.ascent), text);
}

// The bytes of a text run that the row shows: runs of one colour at once, boxes one by one.
void drawRun(QPainter& painter, const LogLook& look, const Row& row, QByteArrayView line,
             const LineLayout::Run& run, const LineMarks& marks)
{
    // Cuts the run to the row, in columns: a run at column and cell 10 with 100 bytes, on a row of
    // cells 80 to 160, gives 10 + 70 = 80 up to 10 + 100 = 110.
    const qsizetype from = run.column + std::max<qsizetype>(row.first - run.cell, 0);
    const qsizetype to = run.column + std::min(run.bytes, row.end - run.cell);
    const auto selected = [&](qsizetype column) {
        return column >= marks.selectedFrom && column < marks.selectedTo;
    };
    const QColor colour = ansipalette::foreground(run.attrs, look.text);
    const auto cellOf = [&](qsizetype column) { return run.cell + column - run.column; };
    qsizetype start = from;
    // The extra pass, where column equals to, draws the last piece and reads no byte. A box or a
    // change of selection also ends a piece, and after a box the next piece starts one column on.
    for (qsizetype column = from; column <= to; ++column) {
        const bool boxed = column < to && isBoxed(static_cast<unsigned char>(line[column]));
        const bool ends = column == to || boxed || selected(column) != selected(start);
        if (ends && column > start)
            drawText(painter, look, row, line.sliced(start, column - start), cellOf(start),
                     selected(start) ? look.selectedText : colour);
        if (ends)
            start = boxed ? column + 1 : column;
        if (boxed) {
            painter.setPen(selected(column) ? look.selectedText : colour);
            painter.drawRect(
                row.cells(look, cellOf(column), cellOf(column) + 1).adjusted(1.5, 2.5, -1.5, -2.5));
        }
    }
}

} // namespace

void paintLogRow(QPainter& painter, const LogLook& look, QPointF at, QByteArrayView line,
                 const LineLayout& layout, std::pair<qsizetype, qsizetype> cells,
                 const LineMarks& marks)
{
    const Row row{at, cells.first, cells.first + cells.second};
    const auto shows = [&row](const LineLayout::Run& run) {
        return run.cells > 0 && run.cell < row.end && run.cell + run.cells > row.first;
    };
    for (const LineLayout::Run& run : layout.runs()) {
        if (shows(run) && run.attrs.background != 0)
            row.fill(painter, look, run.cell, run.cell + run.cells,
                     ansipalette::background(run.attrs));
    }
    // Marks go over the runs' backgrounds and the selection over the marks; in another order a
    // match would hide the selection on it.
    for (const auto& [from, to] : marks.matches)
        row.fill(painter, look, layout.cellOf(from), layout.cellOf(to),
                 from == marks.currentMatch ? look.currentMatch : look.match);
    if (marks.selectedFrom < marks.selectedTo)
        row.fill(painter, look, layout.cellOf(marks.selectedFrom), layout.cellOf(marks.selectedTo),
                 look.selection);
    for (const LineLayout::Run& run : layout.runs()) {
        if (shows(run) && run.kind == LineLayout::Kind::Text)
            drawRun(painter, look, row, line, run, marks);
    }
}
