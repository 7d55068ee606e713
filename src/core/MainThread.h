#pragma once

#include <QCoreApplication>
#include <QList>
#include <QMetaObject>
#include <QMutex>
#include <QPointer>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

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

namespace MainThreadDetail {
struct PoolList {
    QMutex mutex;
    QList<QThreadPool*> pools;
};
inline PoolList& unawaitedPoolList()
{
    static PoolList list;
    return list;
}
} // namespace MainThreadDetail

/// A pool of at most `threads` threads that is never destroyed, so nothing ever waits for it: work
/// still running when the program quits is abandoned with the process, not awaited (the
/// application object waits for Qt's global pool when it goes). Each call makes one: keep it.
inline QThreadPool* makeUnawaitedPool(int threads)
{
    auto* pool = new QThreadPool;
    pool->setMaxThreadCount(threads);
    MainThreadDetail::PoolList& list = MainThreadDetail::unawaitedPoolList();
    QMutexLocker lock(&list.mutex);
    list.pools.append(pool);
    return pool;
}

/// Every pool makeUnawaitedPool has made: what a test waits on to know the workers are idle.
inline QList<QThreadPool*> unawaitedPools()
{
    MainThreadDetail::PoolList& list = MainThreadDetail::unawaitedPoolList();
    QMutexLocker lock(&list.mutex);
    return list.pools;
}

/// Runs `work` on a pool thread and hands its result to `done` on the main thread, unless
/// `context` is gone by then. `work` must touch no main-thread state.
template <typename Result>
void runInBackground(QObject* context, std::function<Result()> work, std::function<void(Result)> done,
                     QThreadPool* pool = QThreadPool::globalInstance())
{
    QPointer<QObject> guard(context);
    pool->start([guard, work = std::move(work), done = std::move(done)]() mutable {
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
