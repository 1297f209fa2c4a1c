/*
 * Carries log operations from the worker to the window thread. push() queues under mutex_ and
 * waits on roomFreed_ while the queue is at its bound; the first operation of a batch asks the
 * pacer for a frame, which ends in flushNow(). That takes the whole queue, emits it as one batch
 * and gives its size and time to budget_, which supplies the bound.
 */
#include "window/windowbridge.h"

#include <QElapsedTimer>

namespace
{
// A per-operation share, so that a flood of empty operations is bounded too.
constexpr qsizetype kOperationCost = 16;
} // namespace

WindowBridge::WindowBridge(QObject* parent)
    : QObject(parent), frames_([] { return kFrameMs; }, [this] { flushNow(); })
{
}

void WindowBridge::addLine(const QString& line, LineTime time)
{
    push({LogOperation::Kind::AddLine, line, {}, time});
}

void WindowBridge::addLines(QByteArrayView rows, LineTime time)
{
    push({LogOperation::Kind::AddLines, {}, rows.toByteArray(), time});
}

void WindowBridge::appendText(const QByteArray& bytes, LineTime time)
{
    push({LogOperation::Kind::AppendText, {}, bytes, time});
}

void WindowBridge::endLine()
{
    push({LogOperation::Kind::EndLine, {}, {}});
}

void WindowBridge::scrollToEnd()
{
    push({LogOperation::Kind::ScrollToEnd, {}, {}});
}

void WindowBridge::clear()
{
    push({LogOperation::Kind::Clear, {}, {}});
}

void WindowBridge::setStatusText(const QString& text)
{
    push({LogOperation::Kind::SetStatusText, text, {}});
}

void WindowBridge::push(LogOperation operation)
{
    // QString counts two-byte units, so a line of 10 costs 16 + 20 = 36.
    const qsizetype size = kOperationCost + 2 * operation.text.size() + operation.bytes.size();
    std::unique_lock lock(mutex_);
    // Only what already waits is compared, so even an operation larger than the bound gets in: at
    // 90 of 100, one of 50 passes and the next waits.
    const auto hasRoom = [this] { return closed_ || pendingSize_ < budget_.bound(); };
    roomFreed_.wait(lock, hasRoom);
    if (closed_)
        return;
    pending_.append(std::move(operation));
    pendingSize_ += size;
    if (flushScheduled_)
        return;
    flushScheduled_ = true;
    // The pacer's timer belongs to the window thread; ask there.
    QMetaObject::invokeMethod(
        this, [this] { frames_.request(); }, Qt::QueuedConnection);
}

void WindowBridge::flushNow()
{
    LogBatch batch;
    qsizetype batchSize = 0;
    {
        std::lock_guard lock(mutex_);
        // The swap keeps the lock short; the batch is emitted without it, so the worker can queue
        // meanwhile.
        batch.swap(pending_);
        std::swap(batchSize, pendingSize_);
        flushScheduled_ = false;
    }
    roomFreed_.notify_all();
    if (batch.isEmpty())
        return;
    QElapsedTimer timer;
    timer.start();
    emit batchReady(batch);
    const qint64 ns = timer.nsecsElapsed();
    {
        std::lock_guard lock(mutex_);
        budget_.batchTaken(batchSize, ns);
    }
    // A worker that filled the old bound meanwhile may go on at once when the bound grew.
    roomFreed_.notify_all();
}

qsizetype WindowBridge::pendingBound() const
{
    std::lock_guard lock(mutex_);
    return budget_.bound();
}

qsizetype WindowBridge::pendingSize() const
{
    std::lock_guard lock(mutex_);
    return pendingSize_;
}

void WindowBridge::close()
{
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so a push() between its check and its wait cannot miss the wake-up.
        closed_ = true;
        pending_.clear();
        pendingSize_ = 0;
    }
    roomFreed_.notify_all();
}
