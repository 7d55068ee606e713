/*
 * Converts between slider positions and decimal values by working in whole units of the step's
 * last decimal place, and prints numbers with a fixed count of decimals independent of the user's
 * locale.
 */
#include "settings/StepRange.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace {

constexpr int maxDecimals = 6;

// Finds the fewest places, up to six, at which the step times 10^places is whole within a
// tolerance that grows with the unit: for 0.25, 0.25 and 2.5 fail and 25 passes, giving 2.
int decimalsOf(double step)
{
    double unit = 1;
    for (int places = 0; places < maxDecimals; ++places, unit *= 10) {
        const double scaled = step * unit;
        if (std::abs(scaled - std::round(scaled)) < 1e-9 * unit)
            return places;
    }
    return maxDecimals;
}

} // namespace

StepRange::StepRange(double lower, double upper, double step)
{
    m_unit = std::pow(10.0, decimalsOf(step));
    m_lowerUnits = std::llround(lower * m_unit);
    // At least one unit, so a step that rounds to zero units never divides the span by zero.
    m_stepUnits = std::max<qint64>(1, std::llround(step * m_unit));
    const qint64 upperUnits = std::llround(upper * m_unit);
    // Integer division drops a partial last step, and a negative span gives 0: lower 0, upper 1,
    // step 0.3 gives 10 units over steps of 3, so lastIndex 3 (0, 0.3, 0.6, 0.9).
    m_lastIndex = static_cast<int>(std::max<qint64>(0, (upperUnits - m_lowerUnits) / m_stepUnits));
}

double StepRange::valueAt(int index) const
{
    const qint64 clamped = std::clamp(index, 0, m_lastIndex);
    return static_cast<double>(m_lowerUnits + clamped * m_stepUnits) / m_unit;
}

int StepRange::indexOf(double value) const
{
    if (!std::isfinite(value))
        return value > 0 ? m_lastIndex : 0;
    const double steps = (value * m_unit - static_cast<double>(m_lowerUnits)) / static_cast<double>(m_stepUnits);
    if (steps <= 0)
        return 0;
    if (steps >= m_lastIndex)
        return m_lastIndex;
    // Rounds to the nearest position; the two tests above have already clamped both ends, so the
    // cast stays in range.
    return static_cast<int>(std::lround(steps));
}

QString fixedText(double value, int decimals)
{
    std::array<char, 400> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
    // A value needing more characters than the buffer holds makes to_chars fail, and Qt formats it
    // instead.
    if (result.ec != std::errc())
        return QString::number(value, 'f', decimals);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}
