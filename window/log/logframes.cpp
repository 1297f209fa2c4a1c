#include "window/log/logframes.h"

#include <QWidget>

namespace
{
// The rows from one row down to another, if the other is not above it and at most max rows down.
std::optional<qsizetype> rowsDown(const LogRows& rows, RowAnchor from, RowAnchor to, qsizetype max)
{
    if (to < from)
        return std::nullopt;
    qsizetype count = to.row - from.row;
    for (std::uint64_t line = from.line; line < to.line && count <= max; ++line)
        count += rows.rowsOf(line);
    return count <= max ? std::optional(count) : std::nullopt;
}
} // namespace

LogFrames::LogFrames(QWidget* viewport, std::function<LogFrame()> current)
    : viewport_(viewport), current_(std::move(current)),
      pacer_([viewport] { return refreshIntervalMs(viewport); }, [this] { show(); })
{
}

void LogFrames::repaintAll()
{
    repaintAll_ = true;
    pacer_.request();
}

void LogFrames::show()
{
    const LogFrame now = current_();
    if (const auto scroll = followScroll(now)) {
        const auto [up, firstNew] = *scroll;
        // Within the viewport's rectangle, so that its children stay where they are.
        if (up > 0)
            viewport_->scroll(0, -int(up) * now.lineHeight, viewport_->rect());
        viewport_->update(0, int(firstNew) * now.lineHeight, viewport_->width(),
                          viewport_->height());
    } else {
        viewport_->update();
    }
    repaintAll_ = false;
    shownTop_ = now.top;
    shownLast_ = now.rows.store().lastId();
}

void LogFrames::painting()
{
    const LogFrame now = current_();
    if (now.top != shownTop_ || now.rows.store().lastId() != shownLast_)
        repaintAll();
}

std::optional<std::pair<qsizetype, qsizetype>> LogFrames::followScroll(const LogFrame& now) const
{
    if (repaintAll_ || !now.following || shownTop_.line < now.rows.store().firstId())
        return std::nullopt;
    // The rows of the last line the last frame showed are drawn anew: it may have grown.
    const std::optional<qsizetype> up = rowsDown(now.rows, shownTop_, now.top, now.viewRows - 1);
    const std::optional<qsizetype> last =
        rowsDown(now.rows, shownTop_, {shownLast_, 0}, now.viewRows);
    if (!up || !last || *last < *up)
        return std::nullopt;
    return std::pair(*up, *last - *up);
}
