#include "window/log/framepacer.h"

#include <QScreen>
#include <QWidget>
#include <cmath>

namespace
{
// A screen that tells no rate of its own (a virtual one) is taken as the common one.
constexpr qreal kDefaultRefreshHz = 60;
} // namespace

FramePacer::FramePacer(std::function<int()> intervalMs, std::function<void()> frame)
    : intervalMs_(std::move(intervalMs)), frame_(std::move(frame))
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        sinceFrame_.start();
        frame_();
    });
}

void FramePacer::request()
{
    if (timer_.isActive())
        return;
    const int interval = intervalMs_();
    const qint64 since = sinceFrame_.isValid() ? sinceFrame_.elapsed() : interval;
    timer_.start(int(std::max<qint64>(0, interval - since)));
}

int refreshIntervalMs(const QWidget* widget)
{
    const QScreen* screen = widget->screen();
    const qreal hz =
        screen && screen->refreshRate() >= 1 ? screen->refreshRate() : kDefaultRefreshHz;
    // Whole milliseconds, rounded down, so that frames handed over at this rate are not held back.
    return int(std::floor(1000 / hz));
}
