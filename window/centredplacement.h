#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QSize>
#include <QTimer>
#include <chrono>

class QWidget;

// Keeps a top-level window at its outer size, frame included, centred on its screen's available
// area while it appears. The place is given before the window system's window exists, so the
// window manager maps the frame there; its frame is known only after that, and a window manager
// may move or size a new window more than once by its own rules, so for the first seconds every
// change it makes is corrected.
class CentredPlacement : public QObject
{
public:
    // hold: how long after the decorated window is first on the screen its place and size are
    // held; a move after that is the user's.
    CentredPlacement(QWidget& window, QSize outerSize,
                     std::chrono::milliseconds hold = std::chrono::seconds(3));

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hold();
    QRect target() const;

    QWidget& window_;
    const QSize outerSize_;
    const std::chrono::milliseconds hold_;
    QTimer watch_;
    QDeadlineTimer until_;
    bool shown_ = false;
    bool seen_ = false;
};
