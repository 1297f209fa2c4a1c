#pragma once

#include "log/linestore.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QtConcurrentRun>
#include <memory>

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
    watcher->setFuture(QtConcurrent::run(
        [lines, work](QPromise<T>& promise) { promise.addResult(work(*lines, promise)); }));
    return watcher;
}

inline void waitForPoolTasks(QObject& owner)
{
    for (QFutureWatcherBase* watcher : owner.findChildren<QFutureWatcherBase*>())
        watcher->waitForFinished();
}
