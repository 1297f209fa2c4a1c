#pragma once

#include "log/linecells.h"
#include "log/logposition.h"
#include "log/logrows.h"
#include "log/logsearch.h"
#include "log/logselection.h"
#include "log/markedlines.h"
#include "window/common/loglook.h"
#include "window/log/logrowpainter.h"

#include <optional>

class QPainter;

// Draws the rows of the log that show in a view from its top row down, reading only those lines,
// with the selection, every match on them and the current match marked, the time column left of
// the text and a hex row's characters after it when they are shown.
class LogPainter
{
public:
    LogPainter(const LogLook& look, LineCells& cells, const LogSelection& selection,
               const LogSearch& search, std::optional<LogPosition> currentMatch,
               const MarkedLines& marked);

    // Draws the rows from top down that reach between the heights from and to (exclusive),
    // whole: the painter's clip keeps what lies outside.
    void paint(QPainter& painter, const LogRows& rows, RowAnchor top, qreal textLeft,
               std::pair<int, int> heights) const;

private:
    LineMarks marksFor(std::uint64_t line) const;
    void paintMarkedRow(QPainter& painter, int y, qreal right) const;
    void paintTimeColumn(QPainter& painter, int y, const QString& text) const;
    void paintDayRow(QPainter& painter, int y, const QString& date, qreal textLeft,
                     qreal right) const;
    void paintHexColumn(QPainter& painter, QPointF at, const QString& column,
                        std::pair<qsizetype, qsizetype> startAndFirst, qsizetype cells) const;

    const LogLook& look_;
    LineCells& cells_;
    const LogSelection& selection_;
    const LogSearch& search_;
    const std::optional<LogPosition> currentMatch_;
    const MarkedLines& marked_;
};
