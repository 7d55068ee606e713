#include "core/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace NumberFormat {

int64_t roundedInteger(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double rounded = std::round(value); // halves away from zero
    if (rounded >= 9.2233720368547758e18)
        return std::numeric_limits<int64_t>::max();
    if (rounded <= -9.2233720368547758e18)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(rounded);
}

QString fixed(double value, int decimals)
{
    if (!std::isfinite(value))
        value = 0;
    decimals = std::clamp(decimals, 0, 15);
    const double scale = std::pow(10.0, decimals);
    // Round half away from zero on the decimal digits, not the binary fraction's nearest.
    // From 2^53 on every double is whole, and scaling could overflow or shift the last digit.
    double rounded = std::abs(value) >= 0x1p53 ? value : std::round(value * scale) / scale;
    if (rounded == 0)
        rounded = 0; // no "-0"
    // Room for the longest fixed text of a double: 309 digits, a sign, the point and 15 decimals.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return QStringLiteral("0");
    return QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
}

QString printfFixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return QStringLiteral("\u2014");
    decimals = std::clamp(decimals, 0, 15);
    // to_chars with a precision rounds the exact binary value correctly, as glibc's printf does,
    // and never looks at the locale.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return QStringLiteral("\u2014");
    return QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
}

} // namespace NumberFormat
