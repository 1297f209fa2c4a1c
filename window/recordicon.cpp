/*
 * Paints a page with a red dot and offers it to QIcon::fromTheme() as the fallback.
 */
#include "window/recordicon.h"

#include "window/drawnicon.h"

#include <QPainter>

namespace
{
void drawRecordIcon(QPainter& painter)
{
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    painter.setBrush(QColor(255, 255, 213));
    painter.drawRect(QRectF(1.5, 1.5, 10, 13));
    painter.setPen(QPen(QColor(120, 0, 0), 1));
    painter.setBrush(QColor(220, 30, 30));
    // The dot spans 6 to 15 both ways, so it covers the page's corner at (11.5, 14.5).
    painter.drawEllipse(QPointF(10.5, 10.5), 4.5, 4.5);
}
} // namespace

QIcon recordIcon()
{
    return QIcon::fromTheme(QStringLiteral("media-record"), drawnIcon(drawRecordIcon));
}
