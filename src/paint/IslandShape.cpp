/*
 * Builds the island outline from a rectangle, with the radii clamped by IslandRadii before any
 * point is placed.
 */
#include "paint/IslandShape.h"

#include "paint/IslandRadii.h"

QPainterPath IslandShape::outline(const QRectF& rect, double bottomRadius)
{
    return IslandShape{IslandRadii::standardTop, bottomRadius}.path(rect);
}

QPainterPath IslandShape::path(const QRectF& rect) const
{
    const auto [t, b] = IslandRadii::clamped(rect, topRadius, bottomRadius);
    const double minX = rect.left(), maxX = rect.left() + rect.width();
    const double minY = rect.top(), maxY = rect.top() + rect.height();
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    // Qt's quadTo takes the control point first, then the end point.
    path.moveTo(minX, minY);
    path.lineTo(maxX, minY);
    // Each curve's control point is the corner where its two edges meet, so every arc is tangent
    // to both edges it joins.
    path.quadTo(maxX - t, minY, maxX - t, minY + t); // right ear
    path.lineTo(maxX - t, maxY - b);
    path.quadTo(maxX - t, maxY, maxX - t - b, maxY); // bottom-right corner
    path.lineTo(minX + t + b, maxY);
    path.quadTo(minX + t, maxY, minX + t, maxY - b); // bottom-left corner
    path.lineTo(minX + t, minY + t);
    // The left ear ends back at the start point, so closing the subpath adds no extra edge.
    path.quadTo(minX + t, minY, minX, minY); // left ear
    path.closeSubpath();
    return path;
}
