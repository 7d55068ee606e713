#include "island/SweepPerimeterShape.h"

#include "paint/IslandRadii.h"

QPainterPath SweepPerimeterShape::path(const QRectF& rect) const
{
    const auto [t, b] = IslandRadii::clamped(rect, topRadius, bottomRadius);
    const double minX = rect.left(), maxX = rect.left() + rect.width();
    const double minY = rect.top(), maxY = rect.top() + rect.height();
    QPainterPath path;
    // Qt's quadTo takes the control point first, then the end point.
    path.moveTo(minX, minY);
    path.quadTo(minX + t, minY, minX + t, minY + t); // left ear
    path.lineTo(minX + t, maxY - b);
    path.quadTo(minX + t, maxY, minX + t + b, maxY); // bottom-left corner
    path.lineTo(maxX - t - b, maxY);
    path.quadTo(maxX - t, maxY, maxX - t, maxY - b); // bottom-right corner
    path.lineTo(maxX - t, minY + t);
    path.quadTo(maxX - t, minY, maxX, minY); // right ear
    return path;
}
