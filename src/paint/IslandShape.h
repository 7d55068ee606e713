#pragma once

#include "paint/IslandRadii.h"

#include <QPainterPath>
#include <QRectF>

/// The island's closed outline: the top edge spans the whole rectangle, the top corners curve
/// inwards and down into concave "ears" (quadratic, control points on the top edge), and the
/// bottom corners are convex quadratics. Filled black for the island, clipped to, and stroked.
/// Only the rectangle animates; radius changes take effect at once.
struct IslandShape {
    double topRadius = IslandRadii::standardTop;
    double bottomRadius = 0;

    /// The outline in `rect` (top-left origin, y down), radii clamped as `IslandRadii` says.
    QPainterPath path(const QRectF& rect) const;

    /// The island's own outline in `rect`: the standard ears, bottom corners of `bottomRadius`.
    static QPainterPath outline(const QRectF& rect, double bottomRadius);
};
