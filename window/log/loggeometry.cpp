/*
 * Converts between places in the log and pixels of the viewport. Both directions start from the
 * same left edge of the text and the same cell size, so a click lands on the character that was
 * drawn there.
 */
#include "window/log/loggeometry.h"

#include <algorithm>

qreal LogGeometry::textLeft() const
{
    // The column, and a cell's gap between it and the text.
    const qsizetype column = times_ == LineTimes::Hidden ? 0 : LineCells::kTimeCells + 1;
    return look_.margin + column * look_.cellWidth;
}

qsizetype LogGeometry::columns() const
{
    const qreal usable = viewport_.width() - look_.margin - textLeft();
    // A cell that fits only in part is not counted: 85 pixels with cells of 10 hold 8. A view too
    // narrow for one cell still gets one column.
    return std::max<qsizetype>(1, qsizetype(usable / look_.cellWidth));
}

qsizetype LogGeometry::viewRows() const
{
    return std::max(1, viewport_.height() / look_.lineHeight);
}

bool LogGeometry::inTimeColumn(QPoint point) const
{
    return times_ != LineTimes::Hidden && point.x() < textLeft();
}

QRect LogGeometry::cellRect(const LogRows& rows, RowAnchor top, LogPosition at) const
{
    const std::optional<qsizetype> row = rows.rowOf(top, at, viewRows());
    if (!row)
        return {};
    // The end of a line that fills its last row is drawn after that row's last cell.
    const qsizetype inRow = rows.cellOf(at) - rows.firstCellOf(rows.rowAt(at));
    return QRectF(textLeft() + inRow * look_.cellWidth, *row * look_.lineHeight, look_.cellWidth,
                  look_.lineHeight)
        .toAlignedRect();
}

LogPosition LogGeometry::positionAt(const LogRows& rows, RowAnchor top, QPoint point,
                                    bool nearestGap) const
{
    // Handled apart because integer division rounds towards zero: -5 / 20 is 0, which would be the
    // top row itself.
    if (point.y() < 0)
        return rows.positionAt(rows.moved(top, -1), 0, 0);
    const qreal x = (point.x() - textLeft()) / look_.cellWidth;
    return rows.positionAt(top, point.y() / look_.lineHeight, std::max<qreal>(x, 0), nearestGap);
}
