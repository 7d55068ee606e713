#pragma once

#include "core/WorkerPool.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QRunnable>
#include <QThread>

#include <functional>
#include <memory>
#include <utility>

/// True on the application's main thread, where all model, controller and view state lives.
inline bool isMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

/// Runs `fn` on the main thread's event loop, unless `context` has been destroyed by then.
inline void runOnMainThread(QObject* context, std::function<void()> fn)
{
    QPointer<QObject> guard(context);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guard, fn = std::move(fn)] {
            if (guard)
                fn();
        },
        Qt::QueuedConnection);
}

/// Runs `work` on a thread of `pool` and hands its result to `done` on the main thread, unless
/// `context` is gone by then. `work` must touch no main-thread state. A job of an abandoned
/// `WorkerPool` that is stopping does nothing.
template <typename Result>
void runInBackground(QObject* context, std::function<Result()> work, std::function<void(Result)> done,
                     QThreadPool* pool)
{
    QPointer<QObject> guard(context);
    auto* worker = qobject_cast<WorkerPool*>(pool);
    pool->start([guard, worker, work = std::move(work), done = std::move(done)]() mutable {
        if (worker && worker->atEnd() == WorkerPool::AtEnd::abandon && worker->isStopping())
            return;
        auto result = std::make_shared<Result>(work());
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, result, done = std::move(done)] {
                if (guard)
                    done(std::move(*result));
            },
            Qt::QueuedConnection);
    });
}
