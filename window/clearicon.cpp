/*
 * Asks the desktop theme for the icon and passes a drawn one along as the fallback.
 */
#include "window/clearicon.h"

#include "window/common/drawnicon.h"

#include <QPainter>

namespace
{
void drawClearIcon(QPainter& painter)
{
    // A page of log lines...
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    painter.setBrush(QColor(255, 255, 213));
    // Half coordinates put a one-unit pen on whole pixels at scale 1: the left edge at 2.5 covers
    // 2 to 3.
    painter.drawRect(QRectF(2.5, 1.5, 10, 13));
    painter.setPen(QPen(QColor(128, 0, 0), 1));
    for (double y = 4.5; y < 13; y += 2)
        painter.drawLine(QPointF(4.5, y), QPointF(10.5, y));

    // ...crossed out.
    painter.setPen(QPen(QColor(200, 30, 30), 2.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(8, 8), QPointF(14.5, 14.5));
    painter.drawLine(QPointF(14.5, 8), QPointF(8, 14.5));
}
} // namespace

QIcon clearIcon()
{
    return QIcon::fromTheme(QStringLiteral("edit-clear"), drawnIcon(drawClearIcon));
}
