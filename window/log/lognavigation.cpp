/*
 * Maps the navigation keys to moves of the view, without touching the view itself.
 */
#include "window/log/lognavigation.h"

#include <QKeyEvent>
#include <algorithm>

std::optional<LogMove> logMoveForKey(const QKeyEvent& event, qsizetype viewRows)
{
    const bool control = event.modifiers().testFlag(Qt::ControlModifier);
    // One row of the old page stays in sight: a view of 30 rows moves by 29. A view of one row
    // still moves by 1.
    const qsizetype page = std::max<qsizetype>(1, viewRows - 1);
    switch (event.key()) {
    case Qt::Key_PageUp:
        return LogMove{LogMove::Kind::ByRows, -page};
    case Qt::Key_PageDown:
        return LogMove{LogMove::Kind::ByRows, page};
    case Qt::Key_Up:
        return LogMove{LogMove::Kind::ByRows, -1};
    case Qt::Key_Down:
        return LogMove{LogMove::Kind::ByRows, 1};
    case Qt::Key_Home:
        // Without Ctrl the key is no move, as for any key not listed.
        return control ? std::optional(LogMove{LogMove::Kind::ToStart}) : std::nullopt;
    case Qt::Key_End:
        return control ? std::optional(LogMove{LogMove::Kind::ToEnd}) : std::nullopt;
    default:
        return std::nullopt;
    }
}
