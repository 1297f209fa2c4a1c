#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

class QWidget;

// Runs a frame at most once per interval, counted from the last frame's start: a frame asked for
// sooner waits until its time, and asks made meanwhile are one frame. Asks made within one pass
// of the event loop are one frame too. Counting from the last frame, not from the ask, keeps a
// steady stream at one frame per interval however long each frame takes.
class FramePacer : public QObject
{
public:
    FramePacer(std::function<int()> intervalMs, std::function<void()> frame);

    void request();

private:
    std::function<int()> intervalMs_;
    std::function<void()> frame_;
    QTimer timer_;
    QElapsedTimer sinceFrame_;
};

// One refresh of the screen the widget is on, in whole milliseconds.
int refreshIntervalMs(const QWidget* widget);
