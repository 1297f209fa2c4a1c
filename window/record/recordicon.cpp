/*
 * Paints two small icons by hand and turns them into QIcons through drawnIcon(), one as the
 * fallback behind a theme icon and one used as it is.
 */
#include "window/record/recordicon.h"

#include "window/common/drawnicon.h"

#include <QPainter>

namespace
{
void drawRecordIcon(QPainter& painter)
{
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    painter.setBrush(QColor(255, 255, 213));
    // The half-unit offsets keep the outline sharp: at scale 1 a line one unit wide centred on 1.5
    // covers exactly 1 to 2.
    painter.drawRect(QRectF(1.5, 1.5, 10, 13));
    painter.setPen(QPen(QColor(120, 0, 0), 1));
    painter.setBrush(QColor(220, 30, 30));
    painter.drawEllipse(QPointF(10.5, 10.5), 4.5, 4.5);
}

void drawRecordingIcon(QPainter& painter)
{
    painter.setPen(QPen(QColor(140, 0, 0), 1));
    painter.setBrush(QColor(215, 25, 25));
    painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(8, 8), 4, 4);
}
} // namespace

QIcon recordIcon()
{
    return QIcon::fromTheme(QStringLiteral("media-record"), drawnIcon(drawRecordIcon));
}

QIcon recordingIcon()
{
    return drawnIcon(drawRecordingIcon);
}
