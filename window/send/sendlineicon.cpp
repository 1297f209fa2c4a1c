#include "window/send/sendlineicon.h"

#include "window/common/drawnicon.h"

#include <QPainter>

namespace
{
void drawSendLineIcon(QPainter& painter)
{
    // A field in the log's colours with a line of text...
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    painter.setBrush(QColor(255, 255, 213));
    painter.drawRect(QRectF(0.5, 3.5, 15, 9));
    painter.setPen(QPen(QColor(128, 0, 0), 1.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(2.5, 8), QPointF(8, 8));
    // ...and the Enter that sends it.
    painter.setPen(QPen(QColor(40, 90, 160), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF{QPointF(13, 5.5), QPointF(13, 9.5), QPointF(9, 9.5)});
    painter.drawPolyline(QPolygonF{QPointF(10.5, 8), QPointF(9, 9.5), QPointF(10.5, 11)});
}
} // namespace

QIcon sendLineIcon()
{
    return drawnIcon(drawSendLineIcon);
}
