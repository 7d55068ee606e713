#pragma once

#include <QPainterPath>
#include <QRectF>

/// A rounded rectangle with continuous ("squircle") corners: each corner is three cubics whose
/// curvature grows smoothly from the straight edge, reaching 1.52866483 × r along each edge.
/// r is limited so two corners never overlap (r ≤ min(w, h) / 2 / 1.52866483); r ≤ 0 gives a
/// plain rectangle, an empty rectangle an empty path. The one helper every view uses for
/// "rounded rectangle with continuous corners".
QPainterPath continuousRoundedRect(const QRectF& rect, double radius);

/// A capsule: the rectangle with fully rounded short ends (radius half the short side).
QPainterPath capsule(const QRectF& rect);
