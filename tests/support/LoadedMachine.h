#pragma once

/// How long a test waits for a condition that comes in well under a second on a quiet machine
/// (a window exposed, a drop handled, a worker done) before it calls it a fault. The test suite
/// runs sanitized, many tests at once, beside other work: Qt's default five seconds is not enough
/// there, and a real fault (the condition never comes) fails all the same, only later.
namespace LoadedMachine {
constexpr int waitMs = 30'000;
} // namespace LoadedMachine
