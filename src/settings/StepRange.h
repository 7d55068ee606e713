#pragma once

#include <QString>

/// A closed range walked in equal steps, as a slider offers it: positions 0…`lastIndex()`, each
/// the lower bound plus a whole number of steps. Values are computed in whole units of the step's
/// last decimal place, so both ends and every step are the exact decimal (0.15 + 27 × 0.01 gives
/// 0.42, not 0.42000000000000004).
class StepRange {
public:
    /// `step` must be positive with at most six decimals; `upper` is reached when the range holds
    /// a whole number of steps, else the last step below it is.
    StepRange(double lower, double upper, double step);

    double lower() const { return valueAt(0); }
    double upper() const { return valueAt(m_lastIndex); }
    int lastIndex() const { return m_lastIndex; }

    /// The value at position `index` (clamped to the range).
    double valueAt(int index) const;
    /// The position nearest to `value`, clamped to the range; not a number gives 0, an infinity the
    /// end it points to.
    int indexOf(double value) const;

private:
    double m_unit = 1;      // 10^decimals of the step
    qint64 m_lowerUnits = 0;
    qint64 m_stepUnits = 1;
    int m_lastIndex = 0;
};

/// `value` with exactly `decimals` places as printf's "%.Nf" writes it in the C locale (correctly
/// rounded, a full stop, no grouping), whatever the user's locale.
QString fixedText(double value, int decimals);
