/*
 * Builds the text of a range of the log and hands it to the clipboard by one of two ways, chosen
 * by the range's size. Both ways make the text with the same function and wrap it as a future,
 * already finished for a small range.
 */
#include "window/log/logcopier.h"

#include "window/log/clipboardtext.h"
#include "window/log/pooltask.h"

#include <QGuiApplication>

namespace
{
QByteArray shownTextUtf8(const LineStore& store, LogPosition from, LogPosition to,
                         ShownColumns shown, bool withoutSequences)
{
    return LineCells(store, shown).utf8Text(from, to, withoutSequences);
}
} // namespace

LogCopier::~LogCopier()
{
    waitForPoolTasks(*this);
}

void LogCopier::copy(const LineStore& store, LogPosition from, LogPosition to, ShownColumns shown,
                     bool withoutSequences, QClipboard::Mode mode)
{
    // Where there is no X selection (offscreen, say), nothing is built for one.
    if (mode == QClipboard::Selection && !QGuiApplication::clipboard()->supportsSelection())
        return;
    if (isSmall(store, from, to)) {
        QGuiApplication::clipboard()->setMimeData(
            new ClipboardText(
                QtFuture::makeReadyFuture(shownTextUtf8(store, from, to, shown, withoutSequences))),
            mode);
        return;
    }
    auto* watcher = runOverSnapshot<QByteArray>(
        this, store.snapshot(from, to),
        [from, to, shown, withoutSequences](const LineStore& lines, QPromise<QByteArray>&) {
            return shownTextUtf8(lines, from, to, shown, withoutSequences);
        },
        [this](const QByteArray&) {
            if (--building_ == 0)
                emit buildFinished();
        });
    QGuiApplication::clipboard()->setMimeData(new ClipboardText(watcher->future()), mode);
    // Overlapping builds are counted, so that they give one pair of signals: two of them take the
    // count through 0, 1, 2, 1, 0, and only the first rise and the last fall are told.
    if (building_++ == 0)
        emit buildStarted();
}

bool LogCopier::isSmall(const LineStore& store, LogPosition from, LogPosition to)
{
    from = std::max(from, store.start());
    to = std::min(to, store.end());
    // Checked before the sizes are added up, so that a huge range is not walked line by line.
    if (to.line - from.line >= kImmediateLines)
        return false;
    std::size_t bytes = 0;
    for (std::uint64_t id = from.line; id <= to.line && id < store.endId(); ++id)
        bytes += std::size_t(store.line(id).size());
    return bytes <= kImmediateBytes;
}
