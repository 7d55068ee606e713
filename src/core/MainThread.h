#pragma once

#include <QCoreApplication>
#include <QMetaObject>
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

/// A pool of at most `threads` threads that is never destroyed, so nothing ever waits for it: work
/// still running when the program quits is abandoned with the process, not awaited (the
/// application object waits for Qt's global pool when it goes). Each call makes one: keep it.
inline QThreadPool* makeUnawaitedPool(int threads)
{
    auto* pool = new QThreadPool;
    pool->setMaxThreadCount(threads);
    return pool;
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
