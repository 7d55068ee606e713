#pragma once

#include "core/Animated.h"

#include <QRectF>
#include <QSizeF>

#include <functional>

class Scheduler;

/// The island's rectangle as it is drawn, hanging from the top centre of the panel: its size
/// moves to each new target with the animation of the change that set it; its bottom corner
/// radius takes effect at once. `onFrame` runs on every frame while the size moves and once
/// when it lands or jumps.
class IslandFrame {
public:
    IslandFrame(Scheduler& scheduler, double panelWidth, const QSizeF& size, double radius,
                std::function<void()> onFrame);

    /// Retargets with `Transaction::current()`.
    void setTarget(const QSizeF& size, double radius);
    void setPanelWidth(double width);

    /// The rectangle now.
    QRectF rect() const { return rectOf(m_size.value()); }
    /// Where the rectangle is going: the island's size for the present state.
    QRectF targetRect() const { return rectOf(m_size.target()); }
    QRectF rectAt(double time) const { return rectOf(m_size.valueAt(time)); }
    double radius() const { return m_radius; }
    bool isMoving() const { return m_size.isTicking(); }
    /// The size rests at its target now (true on the frame it lands, which still ticks).
    bool isSettled() const { return m_size.isSettled(); }

private:
    QRectF rectOf(const QSizeF& size) const;

    Animated<QSizeF> m_size;
    double m_panelWidth;
    double m_radius;
    std::function<void()> m_onFrame;
};
