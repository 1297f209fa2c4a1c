#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

class QWidget;

// Draws a widget at most once per refresh of the screen it is on: a frame asked for sooner waits
// until its time, and asks made meanwhile are one frame. Asks made within one pass of the event
// loop are one frame too.
class FramePacer : public QObject
{
public:
    FramePacer(QWidget* widget, std::function<void()> frame);

    void request();

private:
    int refreshMs() const;

    QWidget* widget_;
    std::function<void()> frame_;
    QTimer timer_;
    QElapsedTimer sinceFrame_;
};
