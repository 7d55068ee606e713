#pragma once

#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <functional>

/// A pool of worker threads of the program, known to the program's end: `stopAll` stops every
/// pool that exists before the objects their jobs report to go, at quit and when the X
/// connection is lost. Nothing else of a worker may outlive that point: a job still running
/// while the process tears down its static objects (image decoders, fonts, the allocator's
/// bookkeeping of Qt's caches) would crash it.
///
/// Pools are made on the main thread; their jobs touch no main-thread state (see
/// `runInBackground`).
class WorkerPool : public QThreadPool {
    Q_OBJECT
public:
    /// What becomes of a pool's jobs at the end.
    enum class AtEnd {
        /// Jobs not yet started are dropped and the one under way is asked to stop (the pool's
        /// `cancel`, and `isStopping` for jobs that look); the end waits for it a bounded time
        /// only (a thumbnail, a picture's conversion, a read).
        abandon,
        /// Every job, queued ones too, runs to its end and the end waits for all of them: a write
        /// the user was told is saved.
        finish,
    };

    /// At most `threads` threads; `cancel` (any thread) asks the job under way to stop early.
    explicit WorkerPool(int threads, AtEnd atEnd = AtEnd::abandon, std::function<void()> cancel = {});
    /// Stops as at the end (without a bound) and waits for every job.
    ~WorkerPool() override;

    AtEnd atEnd() const { return m_atEnd; }
    /// Set once the pool is stopping: an abandoned job that looks at it can end early, and a job
    /// of an `abandon` pool that starts after it does nothing (see `runInBackground`).
    bool isStopping() const;

    /// Stops every pool and waits for their jobs: those of `finish` pools to their end, the rest
    /// until `abandonAfter` has passed. False when a job of an `abandon` pool still runs then:
    /// the caller must then leave the process without tearing down its static objects.
    static bool stopAll(std::chrono::milliseconds abandonAfter);
    /// Waits until no pool has a job queued or running, `msecs` at most (−1: no bound); for tests.
    static bool waitForAllDone(int msecs = -1);

private:
    void beginStop();

    const AtEnd m_atEnd;
    const std::function<void()> m_cancel;
    std::atomic_bool m_stopping = false;
};

/// A pool for a worker of the program that lives as long as the process: never destroyed, but
/// stopped at the end with every other (see `WorkerPool`). Each call makes one: keep it.
inline QThreadPool* makeWorkerPool(int threads, WorkerPool::AtEnd atEnd = WorkerPool::AtEnd::abandon)
{
    return new WorkerPool(threads, atEnd);
}
