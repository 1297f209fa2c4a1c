/*
 * Falls through three candidates in order; a null selectionStart intersects nothing, so the corner
 * is then used.
 */
#include "window/log/menuplace.h"

QPoint keyboardMenuPlace(QPoint pointer, QRect view, QRect selectionStart)
{
    if (view.contains(pointer))
        return pointer;
    if (view.intersects(selectionStart))
        return selectionStart.bottomLeft();
    return view.topLeft();
}
