/*
 * Unit tests for the animation core. An AnimatedValue is given a target with a Spring or
 * EasedCurve timing and a start time, then sampled at chosen times through value, velocity and
 * isSettled. springStep is also checked on its own. The global AnimationSwitch is flipped to show
 * it ends motion at once, and a Published value's observers are checked to see the innermost
 * withAnimation through Transaction::current().
 */
#include "core/Animation.h"
#include "core/Published.h"

#include <QtTest>

#include <cmath>

class AnimationTest : public QObject {
    Q_OBJECT
private slots:
    void springSettlesOnTarget_data()
    {
        QTest::addColumn<double>("response");
        QTest::addColumn<double>("damping");
        QTest::newRow("underdamped") << 0.42 << 0.68;
        QTest::newRow("critical") << 0.35 << 1.0;
        QTest::newRow("overdamped") << 0.5 << 1.6;
    }
    void springSettlesOnTarget()
    {
        QFETCH(double, response);
        QFETCH(double, damping);
        AnimatedValue value(0);
        value.setTarget(100, Spring{response, damping, 0}, 10.0);
        QCOMPARE(value.value(10.0), 0.0);
        // Just after the start at 10 s the spring must still be moving, whatever its damping.
        QVERIFY(!value.isSettled(10.05));
        // Five seconds after the start, every row must be within 0.01 of the target and report
        // settled.
        QVERIFY(std::abs(value.value(15.0) - 100) < 0.01);
        QVERIFY(value.isSettled(15.0));
    }

    void underdampedSpringOvershootsAndCriticalDoesNot()
    {
        // Steps from 0 to 1 with a half-second response, samples every 5 ms for three seconds, and
        // returns the highest value reached.
        auto peak = [](double damping) {
            AnimatedValue value(0);
            value.setTarget(1, Spring{0.5, damping, 0}, 0);
            double highest = 0;
            for (double t = 0; t < 3; t += 0.005)
                highest = std::max(highest, value.value(t));
            return highest;
        };
        QVERIFY(peak(0.5) > 1.1);
        // The 1e-9 allows for rounding at critical damping, where the value nears the target
        // without crossing it.
        QVERIFY(peak(1.0) <= 1.0 + 1e-9);
    }

    void springStiffnessFollowsResponse()
    {
        // Undamped: a full period takes exactly `response` seconds.
        const SpringState state = springStep(Spring{0.4, 0, 0}, 1.0, 0.0, 0.4);
        QVERIFY(std::abs(state.displacement - 1.0) < 1e-9);
    }

    void retargetingKeepsPositionAndVelocity()
    {
        AnimatedValue value(0);
        value.setTarget(100, Spring{0.5, 0.7, 0}, 0);
        const double position = value.value(0.1), velocity = value.velocity(0.1);
        value.setTarget(-50, Spring{0.3, 0.9, 0}, 0.1);
        // Retargeting at 0.1 s must not jump: position matches to 1e-9, but velocity only to 1e-6.
        QVERIFY(std::abs(value.value(0.1) - position) < 1e-9);
        QVERIFY(std::abs(value.velocity(0.1) - velocity) < 1e-6);
    }

    void easedCurveEndpointsAndShape()
    {
        QCOMPARE(easedProgress(EasedCurve::Curve::easeInOut, 0), 0.0);
        QVERIFY(std::abs(easedProgress(EasedCurve::Curve::easeInOut, 1) - 1) < 1e-9);
        QVERIFY(std::abs(easedProgress(EasedCurve::Curve::easeInOut, 0.5) - 0.5) < 1e-6);
        QVERIFY(easedProgress(EasedCurve::Curve::easeIn, 0.3) < 0.3);
        QVERIFY(easedProgress(EasedCurve::Curve::easeOut, 0.3) > 0.3);
        AnimatedValue fade(0);
        fade.setTarget(1, EasedCurve{EasedCurve::Curve::easeOut, 0.4}, 0);
        // A 0.4 s eased curve reaches exactly 1 at its duration and reports settled then, while
        // the springs above only get within a tolerance.
        QCOMPARE(fade.value(0.4), 1.0);
        QVERIFY(fade.isSettled(0.4));
    }

    void switchEndsEveryAnimationAtOnce()
    {
        AnimatedValue value(0);
        value.setTarget(10, Spring{}, 0);
        // The switch is global and ends a value already in motion, not only later targets; it is
        // turned off again at the end so later tests animate.
        AnimationSwitch::setAnimationsDisabled(true);
        QCOMPARE(value.value(0), 10.0);
        value.setTarget(20, Spring{}, 0);
        AnimationSwitch::setAnimationsDisabled(false);
        QCOMPARE(value.value(0), 20.0);
    }

    void transactionReachesObserversAndNests()
    {
        Published<int> state;
        QList<Animation> seen;
        auto sub = state.subscribeLater([&](const int&) { seen << Transaction::current(); });
        const Spring outer{0.42, 0.68, 0}, inner{0.3, 1, 0};
        withAnimation(outer, [&] {
            state = 1;
            withAnimation(inner, [&] { state = 2; });
            state = 3;
        });
        state = 4;
        // Assignments 1 and 3 see the outer spring, 2 the inner one, and 4, outside any block, a
        // default Animation, so the outer transaction is restored when the nested block returns.
        QCOMPARE(seen, (QList<Animation>{outer, inner, outer, Animation{}}));
    }
};

QTEST_GUILESS_MAIN(AnimationTest)
#include "tst_animation.moc"
