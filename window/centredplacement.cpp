#include "window/centredplacement.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace
{
constexpr int kLookMs = 50;
// A window manager that never decorates the window is not waited for longer than this.
constexpr int kUndecoratedMs = 10000;
} // namespace

CentredPlacement::CentredPlacement(QWidget& window, QSize outerSize, int cascade,
                                   std::chrono::milliseconds hold)
    : QObject(&window), window_(window),
      outerSize_(outerSize.boundedTo(window.screen()->availableGeometry().size())),
      cascade_(cascade), hold_(hold)
{
    window_.resize(outerSize_);
    // Before the window system's window exists, a move places the frame: the window manager is
    // asked to map the frame's corner at this point.
    window_.move(target().topLeft());
    watch_.setInterval(kLookMs);
    connect(&watch_, &QTimer::timeout, this, &CentredPlacement::hold);
    window_.installEventFilter(this);
}

bool CentredPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &window_) {
        switch (event->type()) {
        case QEvent::Show:
            if (!shown_) {
                shown_ = true;
                until_.setRemainingTime(kUndecoratedMs);
                watch_.start();
                hold();
            }
            break;
        // What the window manager did, as the window system reports it.
        case QEvent::Move:
        case QEvent::Resize:
            if (watch_.isActive())
                hold();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void CentredPlacement::hold()
{
    if (until_.hasExpired()) {
        watch_.stop();
        return;
    }
    QWindow* handle = window_.windowHandle();
    // Undecorated, the window is where it was put at the start; a frame comes with its margins.
    const QMargins frame = handle ? handle->frameMargins() : QMargins();
    if (frame.isNull())
        return;
    // The hold counts from when the decorated window is first on the screen.
    if (!seen_ && handle->isExposed()) {
        seen_ = true;
        until_.setRemainingTime(hold_);
    }
    const QSize client =
        outerSize_ - QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    if (window_.size() != client)
        window_.resize(client);
    if (handle->framePosition() != target().topLeft())
        handle->setFramePosition(target().topLeft());
}

QRect CentredPlacement::target() const
{
    const QRect available = window_.screen()->availableGeometry();
    // As much room on either side, give or take a pixel; none where the window fills the area.
    const QSize room = available.size() - outerSize_;
    const QRect centred(available.topLeft() + QPoint(room.width() / 2, room.height() / 2),
                        outerSize_);
    const QPoint below = available.bottomRight() - centred.bottomRight();
    const int steps = std::max(0, std::min(below.x(), below.y()) / kCascadeStep) + 1;
    return centred.translated(QPoint(kCascadeStep, kCascadeStep) * (cascade_ % steps));
}
