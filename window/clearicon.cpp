#include "window/clearicon.h"

#include <QPainter>
#include <QPixmap>

namespace
{
QPixmap drawnClearIcon(int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(side / 16.0, side / 16.0);

    // A page of log lines...
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    painter.setBrush(QColor(255, 255, 213));
    painter.drawRect(QRectF(2.5, 1.5, 10, 13));
    painter.setPen(QPen(QColor(128, 0, 0), 1));
    for (double y = 4.5; y < 13; y += 2)
        painter.drawLine(QPointF(4.5, y), QPointF(10.5, y));

    // ...crossed out.
    painter.setPen(QPen(QColor(200, 30, 30), 2.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(8, 8), QPointF(14.5, 14.5));
    painter.drawLine(QPointF(14.5, 8), QPointF(8, 14.5));
    return pixmap;
}
} // namespace

QIcon clearIcon()
{
    QIcon drawn;
    for (const int side : {16, 24, 32, 48})
        drawn.addPixmap(drawnClearIcon(side));
    return QIcon::fromTheme(QStringLiteral("edit-clear"), drawn);
}
