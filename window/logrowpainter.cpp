/*
 * Paints one row in two passes, backgrounds first and characters over them, so that no fill covers
 * text. Marks come in columns of the whole line while pixels count from the row's left edge, so
 * rowStart is taken off marks and added to row indexes wherever the two meet. The selection is
 * filled after the matches and so lies over them.
 */
#include "window/logrowpainter.h"

#include "terminal/windows1251.h"

#include <QPainter>
#include <algorithm>

namespace
{

// Bytes that a text layout would give no width or a width of its own: drawn as boxes.
bool isBoxed(unsigned char byte)
{
    // In Windows-1251, 0x98 has no character and 0xAD is the soft hyphen.
    return byte < 0x20 || byte == 0x7F || byte == 0x98 || byte == 0xAD;
}

QRectF cells(const LogLook& look, QPointF at, qsizetype from, qsizetype to)
{
    return QRectF(at.x() + from * look.cellWidth, at.y(), (to - from) * look.cellWidth,
                  look.lineHeight);
}

void fillSpan(QPainter& painter, const LogLook& look, QPointF at, qsizetype rowStart,
              qsizetype rowEnd, qsizetype from, qsizetype to, const QColor& colour)
{
    // For a row of columns 80 to 120, a match from 75 to 85 is cut to 80 to 85 and fills cells 0
    // to 5. The row above paints its other part, and a span outside the row comes out with from
    // not below to and is dropped.
    from = std::max(from, rowStart);
    to = std::min(to, rowEnd);
    if (from < to)
        painter.fillRect(cells(look, at, from - rowStart, to - rowStart), colour);
}

void drawRun(QPainter& painter, const LogLook& look, QPointF at, QByteArrayView run,
             qsizetype column, const QColor& colour)
{
    // One byte makes one character, so an index in the text is also a cell offset.
    QString text(run.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < run.size(); ++i)
        text[i] = QChar(windows1251::toChar(static_cast<unsigned char>(run[i])));
    painter.setPen(colour);
    // drawText takes the baseline, hence the ascent added to the row's top.
    painter.drawText(QPointF(at.x() + column * look.cellWidth, at.y() + look.ascent), text);
}

} // namespace

void paintLogRow(QPainter& painter, const LogLook& look, QPointF at, QByteArrayView row,
                 qsizetype rowStart, const LineMarks& marks)
{
    const qsizetype rowEnd = rowStart + row.size();
    for (const qsizetype match : marks.matches)
        fillSpan(painter, look, at, rowStart, rowEnd, match, match + marks.matchLength,
                 match == marks.currentMatch ? look.currentMatch : look.match);
    fillSpan(painter, look, at, rowStart, rowEnd, marks.selectedFrom, marks.selectedTo,
             look.selection);

    // Runs of plain characters of one colour are drawn at once; boxes one by one.
    qsizetype runStart = 0;
    const auto selected = [&](qsizetype i) {
        return rowStart + i >= marks.selectedFrom && rowStart + i < marks.selectedTo;
    };
    // The extra step at row.size() draws the last run. With nothing selected, a, b, tab, c draws
    // "ab" at i = 2, boxes cell 2, restarts the run at 3 and draws "c" at i = 4.
    for (qsizetype i = 0; i <= row.size(); ++i) {
        const bool boxed = i < row.size() && isBoxed(static_cast<unsigned char>(row[i]));
        const bool runEnds = i == row.size() || boxed || selected(i) != selected(runStart);
        if (runEnds && i > runStart)
            drawRun(painter, look, at, row.sliced(runStart, i - runStart), runStart,
                    selected(runStart) ? look.selectedText : look.text);
        if (runEnds)
            runStart = boxed ? i + 1 : i;
        if (boxed) {
            painter.setPen(selected(i) ? look.selectedText : look.text);
            painter.drawRect(cells(look, at, i, i + 1).adjusted(1.5, 2.5, -1.5, -2.5));
        }
    }
}
