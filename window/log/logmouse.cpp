#include "window/log/logmouse.h"

#include "window/log/logactions.h"
#include "window/log/logview.h"

#include <QAction>
#include <QClipboard>
#include <QMouseEvent>

void LogMouse::select(const QMouseEvent& event, LogSelection::Unit unit)
{
    const bool gap = unit == LogSelection::Unit::Character;
    const QPoint point = event.position().toPoint();
    LogSelection& selection = view_.selection_;
    // The times are not the log's text: a click on them selects nothing, a drag starts at the row.
    if (!gap && view_.onScreen().inTimeColumn(point))
        selection.clear();
    else if (gap && event.modifiers().testFlag(Qt::ShiftModifier))
        selection.extendTo(view_.store_, view_.positionAt(point));
    else
        selection.start(view_.store_, view_.positionAt(point, gap), unit);
    selectionMoved();
}

void LogMouse::selectionMoved()
{
    if (!view_.selection_.isEmpty())
        view_.holdView();
    view_.repaintAll();
    emit view_.selectionChanged();
}

void LogMouse::press(const QMouseEvent& event)
{
    if (event.button() == Qt::MiddleButton)
        view_.logActions().pasteSelection()->trigger();
    if (event.button() != Qt::LeftButton)
        return;
    const bool triple = clicks_.isTripleClick(event.position().toPoint());
    select(event, triple ? LogSelection::Unit::Line : LogSelection::Unit::Character);
}

void LogMouse::doubleClick(const QMouseEvent& event)
{
    if (event.button() != Qt::LeftButton)
        return;
    clicks_.doubleClicked(event.position().toPoint());
    select(event, LogSelection::Unit::Word);
}

void LogMouse::move(const QMouseEvent& event)
{
    if (!event.buttons().testFlag(Qt::LeftButton))
        return;
    const QPoint at = event.position().toPoint();
    // Dragging past an edge scrolls, so a selection can reach beyond the screen.
    if (at.y() < 0)
        view_.scrollByRows(-1);
    else if (at.y() >= view_.viewport()->height())
        view_.scrollByRows(1);
    view_.selection_.extendTo(view_.store_, view_.positionAt(at));
    selectionMoved();
}

void LogMouse::release(const QMouseEvent& event)
{
    // What the mouse selected is the X selection, for a middle click elsewhere; the clipboard
    // stays as it was.
    if (event.button() == Qt::LeftButton)
        view_.copySelection(QClipboard::Selection);
}
