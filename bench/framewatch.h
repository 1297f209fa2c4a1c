#pragma once

#include <QElapsedTimer>
#include <QTimer>

// The longest time the window thread did not get to a 4 ms timer, from its making on: what a
// user sees as a stall.
class FrameWatch
{
public:
    FrameWatch()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(4);
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { longestMs_ = std::max(longestMs_, since_.restart()); });
        since_.start();
        timer_.start();
    }
    qint64 longestMs() const { return longestMs_; }

private:
    QTimer timer_;
    QElapsedTimer since_;
    qint64 longestMs_ = 0;
};
