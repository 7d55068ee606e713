/*
 * Tests of the frame-driven layer on a VirtualScheduler, whose advance moves virtual time forward
 * and fires whatever falls due. Animated<T> values ask the scheduler's single FrameTicker for
 * frames only while moving, call their repaint callback each frame, and let the ticker stop once
 * they rest. Timeline clocks share that ticker at their own periods and can follow a widget's
 * visibility. The tests also cover retargeting, per-component animation, the global switch, colour
 * clamping, reference-date time and teardown while moving.
 */
#include "core/Animated.h"
#include "core/FrameTicker.h"
#include "core/ReferenceDate.h"
#include "core/Timeline.h"
#include "core/VirtualScheduler.h"

#include <QWidget>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// One frame at 60 Hz, about 16.7 ms, the step advanceUntil and the single-frame advances use.
constexpr double frame = 1.0 / 60.0;

/// Advances in frame steps until `done` holds or `limit` seconds pass; returns the time taken.
template <typename Done>
double advanceUntil(VirtualScheduler& scheduler, Done done, double limit = 10)
{
    double elapsed = 0;
    // done is checked before each step, so a condition already true returns 0. The limit caps the
    // default run at about 600 frames, so a value that never rests fails the test instead of
    // hanging it.
    while (!done() && elapsed < limit) {
        scheduler.advance(frame);
        elapsed += frame;
    }
    return elapsed;
}

} // namespace

class FrameTickerTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function, so a test that disables animations cannot carry that global
    // setting into the next one.
    void cleanup() { AnimationSwitch::setAnimationsDisabled(false); }

    void restingValuesScheduleNothing()
    {
        VirtualScheduler scheduler;
        int frames = 0;
        Animated<double> value(scheduler, 1.0, [&] { ++frames; });
        Animated<QSizeF> size(scheduler, QSizeF(196, 32), [&] { ++frames; });
        QCOMPARE(scheduler.pendingCount(), 0);
        // Setting the target a value already has, with a spring or without, must neither wake the
        // ticker nor repaint.
        size.set(QSizeF(196, 32), Spring{0.42, 0.68, 0}); // the target it already has
        value.set(1.0);
        QCOMPARE(scheduler.pendingCount(), 0);
        QVERIFY(!scheduler.frameTicker().isRunning());
        QCOMPARE(frames, 0);
    }

    void movingValueRepaintsEveryFrameThenTheTickerStops()
    {
        VirtualScheduler scheduler;
        int frames = 0;
        Animated<double> value(scheduler, 0.0, [&] { ++frames; });
        value.set(100, Spring{0.3, 1.0, 0});
        QVERIFY(scheduler.frameTicker().isRunning());
        // One pending entry for the shared ticker.
        QCOMPARE(scheduler.pendingCount(), 1);

        scheduler.advance(0.5);
        // Half a second at 60 Hz is 30 frames; one either way allows for where the first frame
        // falls.
        QVERIFY2(frames >= 29 && frames <= 31, qPrintable(QString::number(frames))); // about 60 per second
        // Total time to rest is the 0.5 s already run plus the time advanceUntil took.
        const double settledAfter = 0.5 + advanceUntil(scheduler, [&] { return !value.isTicking(); });
        QVERIFY(settledAfter < 3);
        QCOMPARE(value.value(), 100.0); // the last frame draws the target exactly
        QCOMPARE(scheduler.pendingCount(), 0);
        QVERIFY(!scheduler.frameTicker().isRunning());

        const int ticks = scheduler.frameTicker().tickCount();
        // A further minute with nothing moving must add no ticks, which shows the ticker has
        // stopped and is not idling.
        scheduler.advance(60);
        QCOMPARE(scheduler.frameTicker().tickCount(), ticks);
    }

    void expandFollowsTheTransactionsSpring()
    {
        // The model expands the island inside withAnimation; the view retargets in its observer.
        VirtualScheduler scheduler;
        QList<QPair<double, double>> widths; // (time since start, width) as the frames saw them
        const double start = scheduler.now();
        std::unique_ptr<Animated<QSizeF>> size;
        size = std::make_unique<Animated<QSizeF>>(scheduler, QSizeF(196, 32),
                                                  [&] { widths.append({scheduler.now() - start, size->value().width()}); });
        // No animation is passed to set, so the spring comes from the enclosing withAnimation.
        withAnimation(Spring{0.42, 0.68, 0.1}, [&] { size->set(QSizeF(480, 200)); });

        double peak = 0, peakTime = 0;
        // valueAt reads the curve at any time without advancing the scheduler, so 0.5 ms sampling
        // locates the true peak, about 495.4 at 0.286 s.
        for (double t = 0; t < 1; t += 0.0005) {
            const double width = size->valueAt(start + t).width();
            if (width > peak) {
                peak = width;
                peakTime = t;
            }
        }
        QVERIFY2(std::abs(peak - 495.4) < 0.1, qPrintable(QString::number(peak)));
        QVERIFY2(std::abs(peakTime - 0.286) < 0.002, qPrintable(QString::number(peakTime)));

        advanceUntil(scheduler, [&] { return !size->isTicking(); });
        double framePeak = 0;
        for (const auto& [time, width] : widths)
            framePeak = std::max(framePeak, width);
        // Frames sample the curve only at 60 Hz, so the highest drawn width may fall a little
        // short of the true peak but never exceeds it.
        QVERIFY(framePeak > 494.5 && framePeak <= peak);
        QCOMPARE(size->value(), QSizeF(480, 200));
        QCOMPARE(scheduler.pendingCount(), 0);
    }

    void withoutAnAnimationTheValueLandsAtOnce()
    {
        VirtualScheduler scheduler;
        int frames = 0;
        Animated<double> value(scheduler, 0.0, [&] { ++frames; });
        value.set(5); // no transaction
        QCOMPARE(value.value(), 5.0);
        scheduler.advance(1);
        // Even a change that lands at once gets one repaint, and then nothing stays pending.
        QCOMPARE(frames, 1); // one repaint to show it
        QCOMPARE(scheduler.pendingCount(), 0);
    }

    void explicitAnimationOverridesTheTransaction()
    {
        VirtualScheduler scheduler;
        Animated<double> value(scheduler, 0.0);
        withAnimation(Spring{0.2, 1.0, 0}, [&] { value.set(1, EasedCurve{EasedCurve::Curve::linear, 1.0}); });
        scheduler.advance(0.5);
        // The explicit linear one-second curve wins over the transaction's fast spring, so halfway
        // through the time it is exactly halfway.
        QVERIFY(std::abs(value.value() - 0.5) < 1e-9);
    }

    void retargetingKeepsPositionAndVelocity()
    {
        VirtualScheduler scheduler;
        Animated<QPointF> point(scheduler, QPointF(0, 0));
        point.set(QPointF(100, 50), Spring{0.5, 0.8, 0});
        scheduler.advance(0.1);
        const QPointF before = point.value();
        point.set(QPointF(-40, 10), Spring{0.3, 0.9, 0});
        // At the moment of retargeting the position stays exactly where it was.
        QCOMPARE(point.value(), before);
        scheduler.advance(frame);
        // Still carried towards the old target by the velocity it had.
        QVERIFY(point.value().x() > before.x());
    }

    void onlyThePartsThatChangeTakeTheNewAnimation()
    {
        // The island expands with one spring; its measured height then arrives with another,
        // which must not bend the width's motion.
        VirtualScheduler scheduler;
        Animated<QSizeF> size(scheduler, QSizeF(196, 32));
        Animated<double> widthAlone(scheduler, 196);
        const Spring expand{0.42, 0.68, 0};
        size.set(QSizeF(480, 200), expand);
        widthAlone.set(480, expand);
        scheduler.advance(0.05);
        // Only the height changes here. The width, whose target is still 480, must keep following
        // the first spring, so it matches widthAlone frame by frame for 20 frames.
        size.set(QSizeF(480, 221), Spring{0.4, 0.9, 0});
        for (int i = 0; i < 20; ++i) {
            scheduler.advance(frame);
            QCOMPARE(size.value().width(), widthAlone.value());
        }
        // About 0.38 s in, the height has passed the old 200 on its way to 221.
        QVERIFY(size.value().height() > 200);
    }

    void jumpRepaintsOnceAndRests()
    {
        VirtualScheduler scheduler;
        int frames = 0;
        Animated<double> value(scheduler, 0.0, [&] { ++frames; });
        value.set(10, Spring{});
        scheduler.advance(0.1);
        // Frames counted during the spring are discarded, so only frames after jump are counted.
        frames = 0;
        value.jump(3);
        QCOMPARE(value.value(), 3.0);
        scheduler.advance(1);
        // jump ends the spring: one repaint shows 3, and nothing further is pending.
        QCOMPARE(frames, 1);
        QCOMPARE(scheduler.pendingCount(), 0);
    }

    void switchMakesEveryChangeLandAtOnce()
    {
        VirtualScheduler scheduler;
        AnimationSwitch::setAnimationsDisabled(true);
        Animated<QColor> color(scheduler, QColor(Qt::black));
        withAnimation(Spring{}, [&] { color.set(QColor(Qt::white)); });
        QCOMPARE(color.value(), QColor(Qt::white));
        scheduler.advance(frame);
        QCOMPARE(scheduler.pendingCount(), 0);
    }

    void colourMovesThroughItsChannelsAndStaysInRange()
    {
        VirtualScheduler scheduler;
        Animated<QColor> color(scheduler, QColor(0, 0, 0, 0));
        color.set(QColor(255, 128, 0, 255), EasedCurve{EasedCurve::Curve::linear, 1.0});
        scheduler.advance(0.5);
        const QColor half = color.value();
        QVERIFY(std::abs(half.redF() - 0.5) < 0.01);
        QVERIFY(std::abs(half.greenF() - 0.25) < 0.01);
        // Linear halfway from (0,0,0,0) to (255,128,0,255): red 0.5, green 128/255/2 ≈ 0.25, alpha
        // 0.5.
        QVERIFY(std::abs(half.alphaF() - 0.5) < 0.01);

        // A bouncy spring overshoots the channel's end; the colour never leaves 0…1.
        color.set(QColor(255, 255, 255, 255), Spring{0.3, 0.2, 0});
        // Sixty frames cover the first second, where the largest overshoots of damping 0.2 fall.
        for (int i = 0; i < 60; ++i) {
            scheduler.advance(frame);
            const QColor c = color.value();
            QVERIFY(c.redF() <= 1 && c.alphaF() <= 1 && c.greenF() >= 0);
        }
    }

    void destroyingAMovingValueStopsItsFrames()
    {
        VirtualScheduler scheduler;
        int frames = 0;
        auto value = std::make_unique<Animated<double>>(scheduler, 0.0, [&] { ++frames; });
        value->set(1, Spring{});
        scheduler.advance(0.1);
        value.reset();
        // Destruction unregisters the value at once, so no later frame calls its callback, which
        // captures this test's locals.
        QCOMPARE(scheduler.frameTicker().clientCount(), 0);
        const int before = frames;
        scheduler.advance(1);
        QCOMPARE(frames, before);
        QCOMPARE(scheduler.pendingCount(), 0);
    }

    void aValueSetFromAnotherValuesFrameGetsFramesToo()
    {
        VirtualScheduler scheduler;
        Animated<double> follower(scheduler, 0.0);
        bool started = false;
        Animated<double> leader(scheduler, 0.0, [&] {
            if (!started) {
                started = true;
                // The follower is started from inside the leader's first frame callback, yet must
                // still get frames of its own and finish.
                follower.set(1, EasedCurve{EasedCurve::Curve::linear, 0.2});
            }
        });
        leader.set(1, EasedCurve{EasedCurve::Curve::linear, 0.1});
        advanceUntil(scheduler, [&] { return !leader.isTicking() && !follower.isTicking(); });
        QCOMPARE(follower.value(), 1.0);
        QCOMPARE(scheduler.pendingCount(), 0);
    }

    void valuesOfOneSchedulerShareOneTick()
    {
        VirtualScheduler scheduler;
        Animated<double> a(scheduler, 0.0), b(scheduler, 0.0), c(scheduler, 0.0);
        a.set(1, Spring{});
        b.set(1, Spring{0.2, 1, 0});
        c.set(1, EasedCurve{});
        // Three values with different timings still give one pending entry.
        QCOMPARE(scheduler.pendingCount(), 1);
        scheduler.advance(0.5);
        // At most the 30 frames of half a second plus one: the values do not each add ticks.
        QVERIFY(scheduler.frameTicker().tickCount() <= 31);
    }

    void referenceDateCountsFrom2001()
    {
        QCOMPARE(secondsSinceReferenceDate(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC)), 0.0);
        // One day plus 1.5 s after the reference midnight: 86400 + 1.5 = 86401.5.
        QCOMPARE(secondsSinceReferenceDate(QDateTime(QDate(2001, 1, 2), QTime(0, 0, 1, 500), Qt::UTC)), 86401.5);
        VirtualScheduler scheduler(QDateTime(QDate(2001, 1, 1), QTime(0, 0, 10), Qt::UTC));
        // The virtual clock starts 10 s after the reference date, and advance moves it on by
        // exactly the given amount.
        QCOMPARE(referenceNow(scheduler), 10.0);
        scheduler.advance(2.25);
        QCOMPARE(referenceNow(scheduler), 12.25);
    }

    void timelineTicksAtItsPeriodWithTheReferenceTime()
    {
        VirtualScheduler scheduler(QDateTime(QDate(2001, 1, 1), QTime(0, 1), Qt::UTC));
        QList<double> times;
        Timeline timeline(scheduler, 0.05, [&](double reference) { times.append(reference); });
        QCOMPARE(scheduler.pendingCount(), 0); // made, not started
        timeline.start();
        QVERIFY(timeline.isActive());
        scheduler.advance(1.001);
        // A period of 0.05 over 1.001 s gives 20 calls, from 60.05 (one period after the
        // one-minute start) to 61.0.
        QCOMPARE(times.size(), 20);
        QVERIFY(std::abs(times.front() - 60.05) < 1e-6);
        QVERIFY(std::abs(times.back() - 61.0) < 1e-6);
        timeline.stop();
        const int ticks = scheduler.frameTicker().tickCount();
        scheduler.advance(1.0);
        QCOMPARE(times.size(), 20);
        // After stop, neither the callback nor the ticker runs again.
        QCOMPARE(scheduler.frameTicker().tickCount(), ticks);
        QCOMPARE(scheduler.pendingCount(), 0);
    }

    void clocksStartedApartShareTheFramesWhereTheirPeriodsMeet()
    {
        // The glow's pulse and the bars, started at odd moments: every fifth of a second they fall
        // due together and cost one frame, not two.
        VirtualScheduler scheduler;
        QList<double> pulseTimes, barTimes;
        Timeline pulse(scheduler, 1.0 / 15, [&](double) { pulseTimes.append(scheduler.now()); });
        Timeline bars(scheduler, 0.05, [&](double) { barTimes.append(scheduler.now()); });
        scheduler.advance(0.013);
        pulse.start();
        scheduler.advance(0.031);
        bars.start();
        const int ticksBefore = scheduler.frameTicker().tickCount();
        scheduler.advance(2.0);

        // Two seconds at 15 and 20 per second give about 30 and 40 calls, with one either way for
        // where the starts fall.
        QVERIFY(std::abs(pulseTimes.size() - 30) <= 1);
        QVERIFY(std::abs(barTimes.size() - 40) <= 1);
        for (int i = 1; i < pulseTimes.size(); ++i)
            QVERIFY(std::abs(pulseTimes[i] - pulseTimes[i - 1] - 1.0 / 15) < 1e-6);
        for (int i = 1; i < barTimes.size(); ++i)
            QVERIFY(std::abs(barTimes[i] - barTimes[i - 1] - 0.05) < 1e-6);
        int shared = 0;
        for (double time : pulseTimes)
            shared += barTimes.contains(time) ? 1 : 0;
        QCOMPARE(shared, 10);
        // Each shared time costs one tick, so the ticks are the union of both sets: 30 + 40 − 10 =
        // 60.
        QCOMPARE(scheduler.frameTicker().tickCount() - ticksBefore,
                 int(pulseTimes.size() + barTimes.size()) - shared);
    }

    void timelineRunsOnlyWhileItsWidgetIsVisible()
    {
        VirtualScheduler scheduler;
        QWidget window;
        auto* view = new QWidget(&window);
        int ticks = 0;
        Timeline timeline(scheduler, 1.0 / 30, [&](double) { ++ticks; });
        // From here the timeline runs only while it is started and the view is visible.
        timeline.followVisibilityOf(view);
        timeline.start();
        QVERIFY(!timeline.isActive()); // the window is not shown yet
        scheduler.advance(1);
        QCOMPARE(ticks, 0);
        QCOMPARE(scheduler.pendingCount(), 0);

        window.show();
        QVERIFY(timeline.isActive());
        scheduler.advance(1);
        // 29 or 30 calls at 30 Hz, depending on where the first one falls.
        QVERIFY2(ticks >= 29 && ticks <= 30, qPrintable(QString::number(ticks)));

        window.hide(); // hiding an ancestor hides the view
        QVERIFY(!timeline.isActive());
        const int before = ticks;
        scheduler.advance(1);
        QCOMPARE(ticks, before);
        QCOMPARE(scheduler.pendingCount(), 0);

        window.show();
        view->hide();
        QVERIFY(!timeline.isActive());
        view->show();
        QVERIFY(timeline.isActive());
        // Deleting the followed widget deactivates the timeline and leaves nothing pending.
        delete view;
        QVERIFY(!timeline.isActive());
        scheduler.advance(1);
        QCOMPARE(scheduler.pendingCount(), 0);
    }

    void slowClockAloneDoesNotTickAtTheFrameRate()
    {
        VirtualScheduler scheduler;
        int seconds = 0;
        Timeline progress(scheduler, 1.0, [&](double) { ++seconds; });
        progress.start();
        Animated<double> value(scheduler, 0.0);
        value.set(1, EasedCurve{EasedCurve::Curve::easeInOut, 0.5});
        scheduler.advance(0.6);
        QVERIFY(!value.isTicking());
        const int ticksWhileMoving = scheduler.frameTicker().tickCount();
        // While the value moved, the ticker ran at the frame rate: at least 30 ticks in 0.6 s.
        QVERIFY(ticksWhileMoving >= 30);
        scheduler.advance(3.9);
        // In 0.6 + 3.9 = 4.5 s of virtual time, the one-second clock fired at 1, 2, 3 and 4 s.
        QCOMPARE(seconds, 4);
        // Only the one-second clock woke the ticker once the value rested.
        QCOMPARE(scheduler.frameTicker().tickCount() - ticksWhileMoving, 4);
    }

    void timelineThatStopsItselfFromItsTickStops()
    {
        VirtualScheduler scheduler;
        int ticks = 0;
        std::unique_ptr<Timeline> timeline;
        // Stopping from inside its own callback on the third call must hold: no fourth call within
        // two seconds, and nothing left pending.
        timeline = std::make_unique<Timeline>(scheduler, 0.1, [&](double) {
            if (++ticks == 3)
                timeline->stop();
        });
        timeline->start();
        scheduler.advance(2);
        QCOMPARE(ticks, 3);
        QCOMPARE(scheduler.pendingCount(), 0);
    }
};

QTEST_MAIN(FrameTickerTest)
#include "tst_frameticker.moc"
