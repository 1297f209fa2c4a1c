/*
 * Remembers when and where the last double click came, and measures the next press against both.
 */
#include "window/log/clickcounter.h"

#include <QGuiApplication>
#include <QStyleHints>

void ClickCounter::doubleClicked(QPoint at)
{
    sinceDoubleClick_.start();
    doubleClickAt_ = at;
}

bool ClickCounter::isTripleClick(QPoint at)
{
    const QStyleHints* hints = QGuiApplication::styleHints();
    const bool triple = sinceDoubleClick_.isValid() &&
                        sinceDoubleClick_.elapsed() < hints->mouseDoubleClickInterval() &&
                        (at - doubleClickAt_).manhattanLength() < hints->startDragDistance();
    // Spent by whichever press comes next, near or far, so a fourth click is not triple again.
    sinceDoubleClick_.invalidate();
    return triple;
}
