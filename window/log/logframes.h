#pragma once

#include "log/logrows.h"
#include "window/log/framepacer.h"

#include <functional>
#include <optional>
#include <utility>

class QWidget;

// What the log's viewport shows at a frame.
struct LogFrame {
    LogRows rows;
    RowAnchor top;
    bool following = false;
    qsizetype viewRows = 0;
    int lineHeight = 1;
};

// Brings the log's viewport up to date once per refresh of the screen at most. While it follows
// the end and only rows came at the bottom, the rows still on screen move up as pixels and only
// the rows below them are drawn; anything else draws it whole.
class LogFrames
{
public:
    LogFrames(QWidget* viewport, std::function<LogFrame()> current);

    // Something other than rows at the bottom changed: the next frame draws everything.
    void repaintAll();
    // The log changed: a frame is due.
    void request() { pacer_.request(); }
    // The viewport is being painted as the log is now. A paint Qt asks for on its own between
    // frames (an expose) shows more than the last frame did: those pixels cannot be moved by
    // what the last frame showed, so the next frame draws everything.
    void painting();

private:
    void show();
    // How many rows went up since the last frame, and the first row to draw anew.
    std::optional<std::pair<qsizetype, qsizetype>> followScroll(const LogFrame& now) const;

    QWidget* viewport_;
    std::function<LogFrame()> current_;
    FramePacer pacer_;
    // What the last frame showed: its top row and the log's last line then.
    bool repaintAll_ = true;
    RowAnchor shownTop_;
    std::uint64_t shownLast_ = 0;
};
