#pragma once

#include <functional>
#include <variant>

/// A spring given as response (seconds) and damping fraction; `blendDuration` eases a retarget in.
struct Spring {
    double response = 0.55;
    double dampingFraction = 0.825;
    double blendDuration = 0.0;
    bool operator==(const Spring&) const = default;
};

/// An eased curve over `duration` seconds.
struct EasedCurve {
    enum class Curve { linear, easeIn, easeOut, easeInOut };
    Curve curve = Curve::easeInOut;
    double duration = 0.35;
    bool operator==(const EasedCurve&) const = default;
};

/// How a change moves to its new value: at once, with a spring, or along an eased curve.
using Animation = std::variant<std::monostate, Spring, EasedCurve>;

inline bool isAnimated(const Animation& animation) { return !std::holds_alternative<std::monostate>(animation); }

/// The animation that the assignments being made now carry. Main thread only; nests.
class Transaction {
public:
    static const Animation& current();

private:
    friend void withAnimation(const Animation& animation, const std::function<void()>& body);
    static Animation s_current;
};

/// Makes every published assignment inside `body` carry `animation` to its observers.
void withAnimation(const Animation& animation, const std::function<void()>& body);

/// A process-wide switch: while on, every animation ends at once (tests, reduced motion).
class AnimationSwitch {
public:
    static bool animationsDisabled();
    static void setAnimationsDisabled(bool disabled);
};

/// Closed-form damped oscillator of unit mass: stiffness (2π/response)², damping 4π·fraction/response.
/// Gives the displacement from the target and the velocity `t` seconds after a start at
/// displacement `x0` with velocity `v0`.
struct SpringState {
    double displacement;
    double velocity;
};
SpringState springStep(const Spring& spring, double x0, double v0, double t);

/// Progress 0…1 of an eased curve at fraction `t` of its duration (cubic Bézier timing).
double easedProgress(EasedCurve::Curve curve, double t);

/// One animated number evaluated against a clock the caller supplies. Retargeting keeps the
/// present position and velocity, so a change of mind never jumps.
class AnimatedValue {
public:
    explicit AnimatedValue(double value = 0.0) : m_from(value), m_target(value) {}

    /// Moves towards `target` with `animation` starting at time `now`.
    void setTarget(double target, const Animation& animation, double now);
    /// Goes to `target` at once.
    void jump(double target);

    double value(double now) const;
    double velocity(double now) const;
    double target() const { return m_target; }
    bool isSettled(double now) const;

private:
    double m_from;
    double m_target;
    double m_startVelocity = 0.0;
    double m_startTime = 0.0;
    Animation m_animation;
};
