/*
 * Implements animation timing: the current transaction animation, spring and eased-curve maths,
 * and AnimatedValue, which evaluates one number against a clock the caller supplies. AnimatedValue
 * stores a start position, start velocity, start time, target and animation, and computes value
 * and velocity on demand from them rather than stepping frame by frame. setTarget samples both at
 * the moment of the retarget, so the motion continues without a jump. AnimationSwitch is checked
 * by every AnimatedValue query and, while on, forces values to their targets.
 */
#include "core/Animation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

Animation Transaction::s_current;

const Animation& Transaction::current() { return s_current; }

void withAnimation(const Animation& animation, const std::function<void()>& body)
{
    // The enclosing animation is saved so that nested withAnimation calls restore it when their
    // body returns.
    const Animation outer = Transaction::s_current;
    Transaction::s_current = animation;
    body();
    Transaction::s_current = outer;
}

namespace {
bool s_animationsDisabled = false;

// These thresholds are scaled by the distance travelled in isSettled.
constexpr double settleDistance = 1e-3;
constexpr double settleSpeed = 1e-2;

// A NaN, negative or tiny response becomes 0.01 s, which keeps omega finite.
double sanitizedResponse(double response) { return std::isfinite(response) && response > 0.01 ? response : 0.01; }
// A non-finite or negative damping fraction becomes 0.
double sanitizedFraction(double fraction) { return std::isfinite(fraction) && fraction > 0 ? fraction : 0.0; }

// Cubic Bézier with end points (0,0) and (1,1): solve x(u) = t for u by bisection, return y(u).
double cubicBezier(double x1, double y1, double x2, double y2, double t)
{
    auto coordinate = [](double p1, double p2, double u) {
        const double v = 1 - u;
        return 3 * v * v * u * p1 + 3 * v * u * u * p2 + u * u * u;
    };
    double low = 0, high = 1, u = t;
    // Forty halvings narrow the interval to about 1e-12. This relies on x(u) rising with u, which
    // holds for the control x values used here, all within 0…1.
    for (int i = 0; i < 40; ++i) {
        u = (low + high) / 2;
        if (coordinate(x1, x2, u) < t)
            low = u;
        else
            high = u;
    }
    // Returns y at the last midpoint, which is the approximate progress at time fraction t.
    return coordinate(y1, y2, u);
}
} // namespace

bool AnimationSwitch::animationsDisabled() { return s_animationsDisabled; }
void AnimationSwitch::setAnimationsDisabled(bool disabled) { s_animationsDisabled = disabled; }

SpringState springStep(const Spring& spring, double x0, double v0, double t)
{
    const double response = sanitizedResponse(spring.response);
    const double zeta = sanitizedFraction(spring.dampingFraction);
    // Example: the default response of 0.55 s gives omega ≈ 11.42 rad/s.
    const double omega = 2 * std::numbers::pi / response; // undamped angular frequency, sqrt(stiffness)
    // Underdamped: a decaying oscillation at the damped frequency omegaD.
    if (zeta < 1) {
        const double omegaD = omega * std::sqrt(1 - zeta * zeta);
        const double decay = std::exp(-zeta * omega * t);
        const double a = x0;
        // b is chosen so that the velocity at t = 0 equals v0; a makes the displacement equal x0.
        const double b = (v0 + zeta * omega * x0) / omegaD;
        const double c = std::cos(omegaD * t), s = std::sin(omegaD * t);
        const double x = decay * (a * c + b * s);
        const double v = decay * ((-zeta * omega) * (a * c + b * s) + (-a * omegaD * s + b * omegaD * c));
        return {x, v};
    }
    // Exact equality selects the critically damped form.
    if (zeta == 1) {
        const double decay = std::exp(-omega * t);
        const double b = v0 + omega * x0;
        const double x = decay * (x0 + b * t);
        const double v = decay * (b - omega * (x0 + b * t));
        return {x, v};
    }
    // Overdamped: two negative real roots, with c1 and c2 fitted so that x(0) = x0 and x'(0) = v0.
    const double root = omega * std::sqrt(zeta * zeta - 1);
    const double r1 = -zeta * omega + root, r2 = -zeta * omega - root;
    const double c2 = (v0 - r1 * x0) / (r2 - r1);
    const double c1 = x0 - c2;
    const double e1 = std::exp(r1 * t), e2 = std::exp(r2 * t);
    return {c1 * e1 + c2 * e2, c1 * r1 * e1 + c2 * r2 * e2};
}

double easedProgress(EasedCurve::Curve curve, double t)
{
    // Clamping makes any time past the duration read as full progress 1.
    t = std::clamp(t, 0.0, 1.0);
    switch (curve) {
    case EasedCurve::Curve::linear:
        return t;
    case EasedCurve::Curve::easeIn:
        return cubicBezier(0.42, 0, 1, 1, t);
    case EasedCurve::Curve::easeOut:
        return cubicBezier(0, 0, 0.58, 1, t);
    case EasedCurve::Curve::easeInOut:
        return cubicBezier(0.42, 0, 0.58, 1, t);
    }
    // Reached only for a value outside the listed enumerators.
    return t;
}

void AnimatedValue::setTarget(double target, const Animation& animation, double now)
{
    if (!isAnimated(animation) || AnimationSwitch::animationsDisabled()) {
        jump(target);
        return;
    }
    // Both are sampled before any field is overwritten, because value and velocity read the old
    // start, target and animation.
    const double position = value(now), speed = velocity(now);
    m_from = position;
    m_startVelocity = speed;
    m_startTime = now;
    m_target = target;
    m_animation = animation;
}

void AnimatedValue::jump(double target)
{
    m_from = m_target = target;
    m_startVelocity = 0;
    m_animation = std::monostate{};
}

double AnimatedValue::value(double now) const
{
    if (AnimationSwitch::animationsDisabled())
        return m_target;
    // Times before the start are treated as the start.
    const double t = std::max(0.0, now - m_startTime);
    if (const auto* spring = std::get_if<Spring>(&m_animation))
        return m_target + springStep(*spring, m_from - m_target, m_startVelocity, t).displacement;
    if (const auto* eased = std::get_if<EasedCurve>(&m_animation)) {
        // The negated test also catches NaN, zero and negative durations.
        if (!(eased->duration > 0))
            return m_target;
        return m_from + (m_target - m_from) * easedProgress(eased->curve, t / eased->duration);
    }
    return m_target;
}

double AnimatedValue::velocity(double now) const
{
    if (AnimationSwitch::animationsDisabled())
        return 0;
    const double t = std::max(0.0, now - m_startTime);
    if (const auto* spring = std::get_if<Spring>(&m_animation))
        return springStep(*spring, m_from - m_target, m_startVelocity, t).velocity;
    if (const auto* eased = std::get_if<EasedCurve>(&m_animation)) {
        if (!(eased->duration > 0) || t >= eased->duration)
            return 0;
        // Forward difference over 0.1 ms. Example: linear from 0 to 100 over 0.5 s gives p1 − p0 =
        // 1e-4 / 0.5, so the velocity is 200 per second.
        const double h = 1e-4;
        const double p0 = easedProgress(eased->curve, t / eased->duration);
        const double p1 = easedProgress(eased->curve, (t + h) / eased->duration);
        return (m_target - m_from) * (p1 - p0) / h;
    }
    return 0;
}

bool AnimatedValue::isSettled(double now) const
{
    if (AnimationSwitch::animationsDisabled() || !isAnimated(m_animation))
        return true;
    const double t = std::max(0.0, now - m_startTime);
    // An eased curve settles purely on elapsed time.
    if (const auto* eased = std::get_if<EasedCurve>(&m_animation))
        return t >= eased->duration;
    // The scale is at least 1. Example: a travel of 300 settles once the value is within 0.3 of
    // the target and the speed is below 3.
    const double scale = std::max(1.0, std::abs(m_target - m_from));
    return std::abs(value(now) - m_target) < settleDistance * scale && std::abs(velocity(now)) < settleSpeed * scale;
}
