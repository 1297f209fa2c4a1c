#pragma once

#include "terminal/linestore.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>
#include <memory>

// Runs work(promise) on a thread of the global pool and gives its result as a future; work may
// report progress through the promise.
template <typename T, typename Work> QFuture<T> runInPool(Work work)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work]() mutable {
        promise->addResult(work(*promise));
        promise->finish();
    });
    return future;
}

// Runs work(lines, promise) over a snapshot of the log on a thread of the pool, and done(result)
// on owner's thread. The snapshot ends there too, after done: the store decides on that thread
// whether a chunk is free. The owner must wait for its watchers (waitForPoolTasks) before it
// goes, since the work reads the snapshot.
template <typename T, typename Work, typename Done>
QFutureWatcher<T>* runOverSnapshot(QObject* owner, std::shared_ptr<const LineStore> snapshot,
                                   Work work, Done done)
{
    auto* watcher = new QFutureWatcher<T>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner, [watcher, snapshot, done] {
        watcher->deleteLater();
        done(watcher->result());
    });
    const LineStore* lines = snapshot.get();
    watcher->setFuture(
        runInPool<T>([lines, work](QPromise<T>& promise) { return work(*lines, promise); }));
    return watcher;
}

inline void waitForPoolTasks(QObject& owner)
{
    for (QFutureWatcherBase* watcher : owner.findChildren<QFutureWatcherBase*>())
        watcher->waitForFinished();
}
