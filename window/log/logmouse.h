#pragma once

#include "log/logselection.h"
#include "window/log/clickcounter.h"

class LogView;
class QMouseEvent;

// The mouse on the log: a press and a drag select characters, a double click words, a triple
// click lines; Shift+click moves the far end. A middle click pastes the X selection to the device,
// and what the left button selected becomes the X selection.
class LogMouse
{
public:
    explicit LogMouse(LogView& view) : view_(view) {}

    void press(const QMouseEvent& event);
    void doubleClick(const QMouseEvent& event);
    void move(const QMouseEvent& event);
    void release(const QMouseEvent& event);

private:
    void select(const QMouseEvent& event, LogSelection::Unit unit);
    // Selecting holds the lines where they are, or they would run away under the mouse.
    void selectionMoved();

    LogView& view_;
    ClickCounter clicks_;
};
