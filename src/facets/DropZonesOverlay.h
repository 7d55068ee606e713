#pragma once

#include "core/Animated.h"
#include "facets/DropZone.h"
#include "model/ViewEnvironment.h"

#include <QColor>
#include <QPen>
#include <QRectF>
#include <QWidget>

#include <optional>
#include <utility>

/// The two targets the expanded island shows while a file is dragged over it: Copy (green, the
/// left half) and Move (blue, the right half), dashed rounded zones of equal width that meet at
/// the middle. The hovered one lights up (stronger fill, solid colour border, 3 % larger) with
/// its own spring. It only draws: the island's drop target decides what is hovered and hands
/// it in, and every mouse and drag event passes through to the island.
class DropZonesOverlay : public QWidget {
    Q_OBJECT
public:
    explicit DropZonesOverlay(const ViewEnvironment& environment, QWidget* parent = nullptr);

    void setHovered(std::optional<DropZone> zone);
    std::optional<DropZone> hovered() const { return m_hovered; }

    /// The copy and move zones, unscaled, in a box `width` × `height` (padding 36 on top, 20 on
    /// the other sides, 12 between).
    static std::pair<QRectF, QRectF> zoneRects(double width, double height);
    /// The dashed border's pen in `color`: 1.8 wide, dashes and gaps of 5 points, butt caps,
    /// miter joins (limit 10), phase 0.
    static QPen borderPen(const QColor& color);
    /// How lit the zone is drawn now, 0 … 1 (the spring may overshoot).
    double litProgress(DropZone zone) const;
    /// The width the zones are laid out across: the expanded island's.
    double layoutWidth() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintZone(QPainter& painter, const QRectF& rect, DropZone zone) const;

    ViewEnvironment m_environment;
    std::optional<DropZone> m_hovered;
    Animated<double> m_copyLit;
    Animated<double> m_moveLit;
};
