#include "window/send/sendlineicon.h"

#include "window/common/drawnicon.h"

#include <QPainter>

namespace
{
void drawSendLineIcon(QPainter& painter)
{
    // A field in the log's colours...
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    painter.setBrush(QColor(255, 255, 213));
    painter.drawRect(QRectF(0.5, 3.5, 15, 9));
    // ...with a prompt and the text after it.
    painter.setPen(QPen(QColor(128, 0, 0), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF{QPointF(3, 5.5), QPointF(5.5, 8), QPointF(3, 10.5)});
    painter.setPen(QPen(QColor(128, 0, 0), 1));
    painter.drawLine(QPointF(7.5, 10.5), QPointF(12.5, 10.5));
}
} // namespace

QIcon sendLineIcon()
{
    return drawnIcon(drawSendLineIcon);
}
