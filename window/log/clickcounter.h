#pragma once

#include <QElapsedTimer>
#include <QPoint>

// Tells a triple click from a press: Qt reports double clicks, not triple ones.
class ClickCounter
{
public:
    void doubleClicked(QPoint at);
    // Whether a press at at, now, is the third click after a double click there.
    bool isTripleClick(QPoint at);

private:
    QElapsedTimer sinceDoubleClick_;
    QPoint doubleClickAt_;
};
