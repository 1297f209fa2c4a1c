#pragma once

#include <QFuture>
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
