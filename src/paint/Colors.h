#pragma once

#include <QColor>
#include <QString>

/// A colour from a six-digit hex text such as "#0A84FF". "#" is trimmed from both ends; the rest
/// is read as one hexadecimal number (leading white space skipped, optional "0x", digits up to the
/// first non-digit, 0 when there are none). Text that is not exactly six characters long (as the
/// user perceives characters) gives white. Always opaque.
QColor colorFromHex(const QString& text);

/// White at `opacity` (0…1, clamped; not a number gives 0), as layouts write "white 0.07".
QColor white(double opacity = 1.0);
/// Black at `opacity` (0…1, clamped; not a number gives 0).
QColor black(double opacity = 1.0);
