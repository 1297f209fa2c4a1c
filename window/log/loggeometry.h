#pragma once

#include "log/linecells.h"
#include "log/logposition.h"
#include "log/logrows.h"
#include "window/common/loglook.h"

#include <QPoint>
#include <QRect>
#include <QSize>

// Where the log's cells are on its viewport: rows one line high, every character one cell from
// the text's left edge, which the time column moves right while it is shown. Painting,
// hit-testing and accessibility all place things through it.
class LogGeometry
{
public:
    LogGeometry(const LogLook& look, LineTimes times, QSize viewport)
        : look_(look), times_(times), viewport_(viewport)
    {
    }

    qreal textLeft() const;
    // The characters a row holds, and the rows the viewport holds.
    qsizetype columns() const;
    qsizetype viewRows() const;
    bool inTimeColumn(QPoint point) const;
    // The cell of at on the viewport; empty when it is not on it.
    QRect cellRect(const LogRows& rows, RowAnchor top, LogPosition at) const;
    // The place at point: the nearest gap between characters, or the character it is on. Above
    // the viewport it is the row above the top; left of the text, the row's start.
    LogPosition positionAt(const LogRows& rows, RowAnchor top, QPoint point, bool nearestGap) const;

private:
    const LogLook& look_;
    const LineTimes times_;
    const QSize viewport_;
};
