#pragma once

#include <QPainter>

/// Saves the painter's state and restores it when the scope ends.
class ScopedPainterState {
public:
    explicit ScopedPainterState(QPainter& painter) : m_painter(painter) { m_painter.save(); }
    ~ScopedPainterState() { m_painter.restore(); }
    ScopedPainterState(const ScopedPainterState&) = delete;
    ScopedPainterState& operator=(const ScopedPainterState&) = delete;

private:
    QPainter& m_painter;
};
