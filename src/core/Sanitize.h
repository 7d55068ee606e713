#pragma once

#include <cstdint>

/// Clamps for stored values at the point where they turn into behaviour. The settings store
/// accepts any value; a hand-edited NaN or negative delay must never reach a timer or a spring.
namespace Sanitize {

constexpr double maximumDuration = 3600.0;
constexpr double minimumTimerInterval = 0.05;

/// A delay or hold in seconds: non-finite gives `fallback`, negative gives 0, capped at an hour.
double duration(double seconds, double fallback);
/// A repeating interval: like `duration`, with a floor so a timer never spins.
double timerInterval(double seconds, double fallback);
/// A spring response (at least 0.01 s, at most 10 s); non-finite gives `fallback`.
double springResponse(double response, double fallback);
/// A damping fraction in 0…10; non-finite gives `fallback`.
double dampingFraction(double fraction, double fallback);
/// A count raised to at least `minimum`.
int64_t count(int64_t value, int64_t minimum);

} // namespace Sanitize
