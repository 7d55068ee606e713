/*
 * Tests scheduling, mostly on VirtualScheduler, whose clock moves only when advance is called. One
 * test uses QtScheduler, which runs on the Qt event loop. after runs a callback once after a delay
 * in seconds, every repeats one, and then adds a further phase to an existing task. Each returns a
 * TaskHandle whose cancel stops what is still pending. ScopedTask cancels the task it holds when
 * destroyed or given another.
 */
#include "core/QtScheduler.h"
#include "core/ScopedTask.h"
#include "core/VirtualScheduler.h"

#include <QtTest>

class SchedulerTest : public QObject {
    Q_OBJECT
private slots:
    void dueWorkRunsInTimeOrderAtItsOwnTime()
    {
        VirtualScheduler scheduler;
        const double start = scheduler.now();
        QList<QPair<QString, double>> runs;
        // Returns a callback that logs its name with the virtual time elapsed when it runs. name
        // is copied into each callback so every one keeps its own.
        auto record = [&](const QString& name) { return [&, name] { runs.append({name, scheduler.now() - start}); }; };
        auto late = scheduler.after(2.0, record("late"));
        auto early = scheduler.after(0.5, record("early"));
        auto tie = scheduler.after(0.5, record("tie"));
        // Advancing by 1.0 runs the two tasks due at 0.5, in the order they were scheduled, and
        // leaves the one due at 2.0.
        scheduler.advance(1.0);
        QCOMPARE(runs.size(), 2);
        QCOMPARE(runs[0].first, QString("early"));
        QCOMPARE(runs[1].first, QString("tie"));
        // The task ran at its own due time of 0.5, not at the 1.0 the advance reached.
        QCOMPARE(runs[0].second, 0.5);
        scheduler.advance(1.0);
        QCOMPARE(runs.last(), qMakePair(QString("late"), 2.0));
        QCOMPARE(scheduler.now() - start, 2.0);
    }

    void cancelledTaskDoesNothingAndCancelIsIdempotent()
    {
        VirtualScheduler scheduler;
        bool ran = false;
        // A task stays pending until it runs or is cancelled.
        TaskHandle task = scheduler.after(1.0, [&] { ran = true; });
        QVERIFY(task.isPending());
        task.cancel();
        task.cancel();
        QVERIFY(task.isCancelled());
        scheduler.advance(5);
        QVERIFY(!ran);
    }

    void aScopedTaskEndsWithItsHolder()
    {
        VirtualScheduler scheduler;
        QStringList ran;
        TaskHandle replaced;
        {
            // held's end cancels "first", and taken's end at the close of the block cancels
            // "second". Only plain's task survives to run.
            ScopedTask held = scheduler.after(1.0, [&] { ran << "first"; });
            replaced = scheduler.after(1.0, [&] { ran << "replaced"; });
            ScopedTask holder = replaced;
            holder = scheduler.after(1.0, [&] { ran << "second"; }); // giving it another cancels the one it held
            ScopedTask taken = std::move(holder);                      // moving hands the task on, uncancelled
            QVERIFY(taken.isPending());
            TaskHandle plain = scheduler.after(1.0, [&] { ran << "outlives"; }); // a bare handle cancels nothing
        }
        QVERIFY(replaced.isCancelled());
        scheduler.advance(2);
        QCOMPARE(ran, QStringList{"outlives"});
    }

    void multiPhaseTaskCancelsAsOneUnit()
    {
        VirtualScheduler scheduler;
        QStringList phases;
        TaskHandle task;
        // task is captured by reference so the callback can hand the handle to then. then adds the
        // "clear" phase 2.6 later under the same handle, so the handle stays pending after "show"
        // and one cancel stops both phases.
        task = scheduler.after(0.85, [&] {
            phases << "show";
            scheduler.then(task, 2.6, [&] { phases << "clear"; });
        });
        scheduler.advance(1.0);
        QCOMPARE(phases, QStringList{"show"});
        QVERIFY(task.isPending());
        task.cancel();
        scheduler.advance(10);
        QCOMPARE(phases, QStringList{"show"});
    }

    void taskHoldsItsOwnerWeakly()
    {
        VirtualScheduler scheduler;
        bool ran = false;
        auto* owner = new QObject;
        // The third argument is an owner; deleting it before the due time keeps the callback from
        // running.
        auto task = scheduler.after(1.0, [&] { ran = true; }, owner);
        delete owner;
        scheduler.advance(2);
        QVERIFY(!ran);
    }

    void repeatingTimerTicksUntilCancelled()
    {
        VirtualScheduler scheduler;
        int ticks = 0;
        TaskHandle timer = scheduler.every(0.8, [&] { ++ticks; });
        scheduler.advance(4.0);
        // Ticks at 0.8, 1.6, 2.4, 3.2 and 4.0 make five, so a tick falling exactly at the end of
        // an advance runs.
        QCOMPARE(ticks, 5);
        timer.cancel();
        scheduler.advance(4.0);
        QCOMPARE(ticks, 5);
    }

    void badDelaysRunAtOnce_data()
    {
        QTest::addColumn<double>("delay");
        QTest::newRow("negative") << -3.0;
        QTest::newRow("nan") << std::nan("");
        QTest::newRow("zero") << 0.0;
    }
    void badDelaysRunAtOnce()
    {
        QFETCH(double, delay);
        VirtualScheduler scheduler;
        bool ran = false;
        auto task = scheduler.after(delay, [&] { ran = true; });
        // runDue with no time passing still runs the task, so each bad delay is treated as no
        // delay.
        scheduler.runDue();
        QVERIFY(ran);
    }

    void wallClockFollowsVirtualTime()
    {
        VirtualScheduler scheduler;
        const QDateTime start = scheduler.wallNow();
        scheduler.advance(90);
        // Advancing 90 s of virtual time moves wallNow by the same 90 s.
        QCOMPARE(start.secsTo(scheduler.wallNow()), 90);
    }

    void realSchedulerRunsOnTheEventLoop()
    {
        QtScheduler scheduler;
        bool ran = false, cancelledRan = false;
        auto task = scheduler.after(0.01, [&] { ran = true; });
        auto cancelled = scheduler.after(0.01, [&] { cancelledRan = true; });
        cancelled.cancel();
        // The macro spins the event loop until ran is true or 5000 ms pass. The cancelled task had
        // the same delay, so it would have run by then.
        QTRY_VERIFY_WITH_TIMEOUT(ran, 5000);
        QVERIFY(!cancelledRan);
        // Only that now() is positive is checked, not its zero point.
        QVERIFY(scheduler.now() > 0);
    }
};

QTEST_GUILESS_MAIN(SchedulerTest)
#include "tst_scheduler.moc"
