#pragma once

#include <QString>

#include <cstdint>

/// Locale-independent number texts for the user: the decimal point is always ".".
namespace NumberFormat {

/// Rounds half away from zero; non-finite gives 0; values beyond the 64-bit range saturate.
int64_t roundedInteger(double value);
/// `value` with exactly `decimals` digits after the point, halves away from zero ("12.5", "3").
QString fixed(double value, int decimals);

} // namespace NumberFormat
