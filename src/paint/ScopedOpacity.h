#pragma once

#include <QPainter>

#include <algorithm>
#include <cmath>

/// Multiplies the painter's opacity by `factor` (clamped to 0…1, so an overshooting spring never
/// brightens) for the scope; the previous opacity comes back after.
class ScopedOpacity {
public:
    ScopedOpacity(QPainter& painter, double factor) : m_painter(painter), m_previous(painter.opacity())
    {
        const double clamped = std::isfinite(factor) ? std::clamp(factor, 0.0, 1.0) : 0.0;
        m_painter.setOpacity(m_previous * clamped);
    }
    ~ScopedOpacity() { m_painter.setOpacity(m_previous); }
    ScopedOpacity(const ScopedOpacity&) = delete;
    ScopedOpacity& operator=(const ScopedOpacity&) = delete;

private:
    QPainter& m_painter;
    double m_previous;
};
