/*
 * Walks the log from the top row down until the height is filled, cutting each line into rows of
 * the given number of columns. The marks are worked out once per line, in columns of that line,
 * and shared by its rows. The painter keeps references, so the store, look, selection and search
 * must outlive it.
 */
#include "window/logpainter.h"

#include "terminal/logrows.h"

#include <QPainter>
#include <limits>

LogPainter::LogPainter(const LogLook& look, const LineStore& store, const LogSelection& selection,
                       const LogSearch& search, std::optional<LogPosition> currentMatch)
    : look_(look), store_(store), selection_(selection), search_(search),
      currentMatch_(currentMatch)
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
        marks.matches = search_.matchesIn(store_.line(line));
        marks.matchLength = search_.length();
        if (currentMatch_ && currentMatch_->line == line)
            marks.currentMatch = currentMatch_->column;
    }
    return marks;
}

void LogPainter::paint(QPainter& painter, RowAnchor top, qsizetype columns, int height) const
{
    painter.setFont(look_.font);
    const LogRows wrapped(store_, columns);
    int y = 0;
    for (std::uint64_t line = top.line; y < height && line <= store_.lastId(); ++line) {
        const QByteArrayView bytes = store_.line(line);
        const LineMarks marks = marksFor(line);
        const qsizetype lineRows = wrapped.rowsOf(line);
        for (qsizetype row = line == top.line ? top.row : 0; row < lineRows && y < height;
             ++row, y += look_.lineHeight) {
            // With 40 columns, row 2 of a 100-byte line starts at 80 and takes the 20 bytes left.
            const qsizetype start = row * columns;
            paintLogRow(painter, look_, y,
                        bytes.sliced(start, std::min(columns, bytes.size() - start)), start, marks);
        }
    }
}
