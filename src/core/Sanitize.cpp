/*
 * Each clamp first replaces a non-finite value by its fallback, then by a fixed default when the
 * fallback is non-finite too, and finally clamps to its range.
 */
#include "core/Sanitize.h"

#include <algorithm>
#include <cmath>

namespace Sanitize {

double duration(double seconds, double fallback)
{
    if (!std::isfinite(seconds))
        seconds = fallback;
    if (!std::isfinite(seconds))
        return 0.0;
    // For example, -5 gives 0 and 7200 gives 3600.
    return std::clamp(seconds, 0.0, maximumDuration);
}

double timerInterval(double seconds, double fallback)
{
    // A zero or negative delay becomes 0.05 s; for example, -1 gives 0.05.
    return std::max(duration(seconds, fallback), minimumTimerInterval);
}

double springResponse(double response, double fallback)
{
    if (!std::isfinite(response))
        response = fallback;
    return std::isfinite(response) ? std::clamp(response, 0.01, 10.0) : 0.5;
}

double dampingFraction(double fraction, double fallback)
{
    if (!std::isfinite(fraction))
        fraction = fallback;
    return std::isfinite(fraction) ? std::clamp(fraction, 0.0, 10.0) : 1.0;
}

int64_t count(int64_t value, int64_t minimum) { return std::max(value, minimum); }

} // namespace Sanitize
