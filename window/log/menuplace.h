#pragma once

#include <QPoint>
#include <QRect>

// Where the log's menu opens when a key asks for it (the Menu key, Shift+F10), in the view's
// coordinates: at the pointer while it is over the view, as Qt places it for the Menu key;
// otherwise at the selection's first character, when that is on screen; else at the view's
// top-left corner. Never away from the log that has the focus.
QPoint keyboardMenuPlace(QPoint pointer, QRect view, QRect selectionStart);
