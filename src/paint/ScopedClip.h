#pragma once

#include <QPainter>
#include <QPainterPath>

/// Narrows the painter's clip to a path or rectangle for the scope (antialiased edges when the
/// painter antialiases), then restores the whole painter state.
class ScopedClip {
public:
    ScopedClip(QPainter& painter, const QPainterPath& path) : m_painter(painter)
    {
        m_painter.save();
        m_painter.setClipPath(path, Qt::IntersectClip);
    }
    ScopedClip(QPainter& painter, const QRectF& rect) : m_painter(painter)
    {
        m_painter.save();
        m_painter.setClipRect(rect, Qt::IntersectClip);
    }
    ~ScopedClip() { m_painter.restore(); }
    ScopedClip(const ScopedClip&) = delete;
    ScopedClip& operator=(const ScopedClip&) = delete;

private:
    QPainter& m_painter;
};
