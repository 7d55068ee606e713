#include "paint/RoundedShapes.h"

#include <algorithm>
#include <cmath>

namespace {

// The corner in units of r, measured from the corner point: (a, b) is a along the edge the
// corner starts on and b along the edge it ends on.
constexpr double cornerExtent = 1.52866483;
struct CornerCubic {
    double c1a, c1b, c2a, c2b, a, b;
};
constexpr CornerCubic cornerCubics[] = {
    {1.08849323, 0, 0.86840689, 0, 0.63149399, 0.07491100},
    {0.37282392, 0.16905899, 0.16905899, 0.37282392, 0.07491100, 0.63149399},
    {0, 0.86840689, 0, 1.08849323, 0, cornerExtent},
};

/// Appends one corner at `corner`; `along` points from the corner towards where the corner
/// starts, `across` towards where it ends.
void addCorner(QPainterPath& path, QPointF corner, QPointF along, QPointF across, double r)
{
    auto at = [&](double a, double b) { return corner + along * (a * r) + across * (b * r); };
    path.lineTo(at(cornerExtent, 0));
    for (const CornerCubic& c : cornerCubics)
        path.cubicTo(at(c.c1a, c.c1b), at(c.c2a, c.c2b), at(c.a, c.b));
}

bool isDrawable(const QRectF& rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height()) && rect.width() > 0 && rect.height() > 0;
}

} // namespace

QPainterPath continuousRoundedRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    if (!isDrawable(rect))
        return path;
    const double r = std::isfinite(radius)
                         ? std::min(radius, std::min(rect.width(), rect.height()) / 2 / cornerExtent)
                         : 0.0;
    if (!(r > 0)) {
        path.addRect(rect);
        return path;
    }
    const double left = rect.left(), top = rect.top();
    const double right = left + rect.width(), bottom = top + rect.height();
    // Clockwise on screen (y down), starting on the top edge after the top-left corner.
    path.moveTo(left + cornerExtent * r, top);
    addCorner(path, {right, top}, {-1, 0}, {0, 1}, r);
    addCorner(path, {right, bottom}, {0, -1}, {-1, 0}, r);
    addCorner(path, {left, bottom}, {1, 0}, {0, -1}, r);
    addCorner(path, {left, top}, {0, 1}, {1, 0}, r);
    path.closeSubpath();
    return path;
}

QPainterPath capsule(const QRectF& rect)
{
    QPainterPath path;
    if (!isDrawable(rect))
        return path;
    const double r = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, r, r);
    return path;
}
