#pragma once

#include <QString>

#include <cstdint>

/// Locale-independent number texts for the user: the decimal point is always ".".
namespace NumberFormat {

/// Rounds half away from zero; non-finite gives 0; values beyond the 64-bit range saturate.
int64_t roundedInteger(double value);
/// `value` with exactly `decimals` digits after the point, halves away from zero ("12.5", "3").
QString fixed(double value, int decimals);
/// `value` as printf's "%.Nf" writes it in the C locale: the exact binary value rounded to
/// `decimals` digits, so a tie such as 12.25 goes to the even digit ("12.2") and 1.26 gives
/// "1.3". "-0.0" stays as printf writes it. Not a number or infinite gives an em dash "—".
QString printfFixed(double value, int decimals);

} // namespace NumberFormat
