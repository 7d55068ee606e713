/*
 * Formats seconds as minutes and two-digit seconds, rounded to the nearest second; for example,
 * 125.6 rounds to 126 and gives "2:06".
 */
#include "core/DurationText.h"

#include <cmath>
#include <cstdint>
#include <limits>

QString durationText(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        return QStringLiteral("0:00");
    // 2^63 and above does not fit the whole-second count.
    const int64_t whole = seconds >= 0x1p63 ? std::numeric_limits<int64_t>::max() : std::llround(seconds);
    return QString::number(whole / 60) + u':' + QString::number(whole % 60).rightJustified(2, u'0');
}
