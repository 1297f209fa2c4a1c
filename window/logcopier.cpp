/*
 * Puts a stretch of the log on the clipboard as UTF-8: a small one at once, a larger one as a
 * future that a pool task fills from a snapshot. pending_ keeps the futures for the destructor to
 * wait on, and building_ counts the running builds, so overlapping copies give one buildStarted
 * and one buildFinished.
 */
#include "window/logcopier.h"

#include "window/clipboardtext.h"
#include "window/pooltask.h"

#include <QGuiApplication>

namespace
{
QByteArray shownTextUtf8(const LineStore& store, LogPosition from, LogPosition to, LineTimes times)
{
    LineCells cells(store, times);
    return store.text(from, to, cells.textPrefixes()).toUtf8();
}
} // namespace

LogCopier::~LogCopier()
{
    // The tasks read their snapshots through plain pointers, and the watchers holding those
    // snapshots go after this body, so each task must end here first.
    for (QFuture<QByteArray>& future : pending_)
        future.waitForFinished();
}

void LogCopier::copy(const LineStore& store, LogPosition from, LogPosition to, LineTimes times,
                     QClipboard::Mode mode)
{
    if (isSmall(store, from, to)) {
        QGuiApplication::clipboard()->setMimeData(
            new ClipboardText(QtFuture::makeReadyFuture(shownTextUtf8(store, from, to, times))),
            mode);
        return;
    }
    // The snapshot ends on this thread, where the store decides whether a chunk is free.
    std::shared_ptr<const LineStore> snapshot = store.snapshot(from, to);
    // The task gets only this pointer; the shared one lives in the watcher's slot below, which
    // keeps the lines alive until the text is done.
    const LineStore* lines = snapshot.get();
    const QFuture<QByteArray> text =
        runInPool<QByteArray>([lines, from, to, times](QPromise<QByteArray>&) {
            return shownTextUtf8(*lines, from, to, times);
        });
    pending_.push_back(text);
    QGuiApplication::clipboard()->setMimeData(new ClipboardText(text), mode);
    auto* watcher = new QFutureWatcher<QByteArray>(this);
    connect(watcher, &QFutureWatcher<QByteArray>::finished, this, [this, watcher, snapshot] {
        std::erase_if(pending_, [](const QFuture<QByteArray>& f) { return f.isFinished(); });
        watcher->deleteLater();
        if (--building_ == 0)
            emit buildFinished();
    });
    watcher->setFuture(text);
    // With two overlapping copies the count goes 0, 1, 2, 1, 0, and only the first and last steps
    // emit. Counting after setFuture is in time, because finished arrives through the event loop.
    if (building_++ == 0)
        emit buildStarted();
}

bool LogCopier::isSmall(const LineStore& store, LogPosition from, LogPosition to)
{
    from = std::max(from, store.start());
    to = std::min(to, store.end());
    // Checked before the sizes are added up, so the loop below stays short however long the log
    // is.
    if (to.line - from.line >= kImmediateLines)
        return false;
    std::size_t bytes = 0;
    for (std::uint64_t id = from.line; id <= to.line && id < store.endId(); ++id)
        bytes += std::size_t(store.line(id).size());
    return bytes <= kImmediateBytes;
}
