/*
 * Expresses wall-clock times as seconds since the 2001 reference date, either directly or from a
 * scheduler's wall clock.
 */
#include "core/ReferenceDate.h"

#include "core/Scheduler.h"

namespace {
// 2001-01-01T00:00:00Z in Unix seconds.
constexpr double referenceDateUnixSeconds = 978307200.0;
} // namespace

double secondsSinceReferenceDate(const QDateTime& time)
{
    // Dividing first keeps milliseconds as a fraction: 978307200500 ms gives 0.5.
    return static_cast<double>(time.toMSecsSinceEpoch()) / 1000.0 - referenceDateUnixSeconds;
}

double referenceNow(const Scheduler& scheduler) { return secondsSinceReferenceDate(scheduler.wallNow()); }
