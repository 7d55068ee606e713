#include "core/MainThread.h"
#include "core/WorkerPool.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QTest>

#include <atomic>

using namespace std::chrono_literals;

/// The program's end stops every pool: what is queued in a pool that may abandon its jobs never
/// starts, the job under way is asked to stop and waited for a bounded time, and a pool whose
/// jobs must finish runs all of them first.
class TestWorkerPool : public QObject {
    Q_OBJECT

private slots:
    void theEndDropsQueuedJobsAndAsksTheRunningOneToStop()
    {
        QSemaphore started;
        std::atomic_bool cancelled = false;
        std::atomic_int ran = 0;
        WorkerPool pool(1, WorkerPool::AtEnd::abandon, [&] { cancelled = true; });
        for (int i = 0; i < 5; ++i) {
            runInBackground<int>(
                this,
                [&] {
                    ++ran;
                    started.release();
                    while (!cancelled)
                        QThread::msleep(1);
                    return 0;
                },
                [](int) {}, &pool);
        }
        QVERIFY(started.tryAcquire(1, 5000));

        QVERIFY(WorkerPool::stopAll(5s));
        QVERIFY(pool.isStopping());
        QCOMPARE(ran.load(), 1);
        // A job handed to the stopped pool does nothing.
        runInBackground<int>(this, [&] { return ++ran; }, [](int) {}, &pool);
        QVERIFY(pool.waitForDone(5000));
        QCOMPARE(ran.load(), 1);
    }

    // A job that does not stop is left behind: the end says so instead of waiting for it.
    void theEndWaitsForAnAbandonedJobOnlySoLong()
    {
        QSemaphore started;
        QSemaphore release;
        WorkerPool pool(1, WorkerPool::AtEnd::abandon);
        runInBackground<int>(
            this,
            [&] {
                started.release();
                release.tryAcquire(1, 20000);
                return 0;
            },
            [](int) {}, &pool);
        QVERIFY(started.tryAcquire(1, 5000));

        QElapsedTimer clock;
        clock.start();
        QVERIFY(!WorkerPool::stopAll(200ms));
        QVERIFY(clock.elapsed() < 5000);
        release.release();
    }

    void theEndRunsEveryJobOfAPoolThatMustFinish()
    {
        std::atomic_int ran = 0;
        WorkerPool writes(1, WorkerPool::AtEnd::finish);
        for (int i = 0; i < 5; ++i) {
            runInBackground<int>(
                this,
                [&] {
                    QThread::msleep(50);
                    return ++ran;
                },
                [](int) {}, &writes);
        }
        QVERIFY(WorkerPool::stopAll(0ms));
        QCOMPARE(ran.load(), 5);
    }
};

QTEST_GUILESS_MAIN(TestWorkerPool)
#include "tst_workerpool.moc"
