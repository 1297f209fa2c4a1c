#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QSize>
#include <QTimer>
#include <chrono>

class QWidget;

// Keeps a top-level window at its outer size, frame included (never larger than its screen's
// available area), centred on that area while it appears, or a number of cascade steps down and
// to the right of the centre, so that windows of several terminals do not hide one another. The
// place is given before the window system's window exists, so the window manager maps the frame
// there; its frame is known only after that, and a window manager may move or size a new window
// more than once by its own rules, so for the first seconds every change it makes is corrected.
class CentredPlacement : public QObject
{
public:
    // Each step of the cascade is this far right and down; where the steps would leave the
    // screen, they start again from the centre.
    static constexpr int kCascadeStep = 32;

    // hold: how long after the decorated window is first on the screen its place and size are
    // held; a move after that is the user's.
    CentredPlacement(QWidget& window, QSize outerSize, int cascade = 0,
                     std::chrono::milliseconds hold = std::chrono::seconds(3));

    QSize outerSize() const { return outerSize_; }
    // While the window's size is the one given here, not one the user gave it: until it has
    // been shown and held.
    bool holding() const { return !shown_ || watch_.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hold();
    QRect target() const;

    QWidget& window_;
    const QSize outerSize_;
    const int cascade_;
    const std::chrono::milliseconds hold_;
    QTimer watch_;
    QDeadlineTimer until_;
    bool shown_ = false;
    bool seen_ = false;
};
