/*
 * Two geometry helpers: one centres a box in the padded interior of a rectangle, and the other
 * builds a perspective turn about a vertical axis through a given point.
 */
#include "island/LayoutGeometry.h"

#include <cmath>
#include <numbers>

QRectF centerInPadded(const QRectF& rect, const Insets& insets, const QSizeF& size)
{
    const QRectF room = insets.inset(rect);
    const QPointF centre(room.left() + room.width() / 2, room.top() + room.height() / 2);
    return {centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height()};
}

QTransform perspectiveRotateY(double degrees, QPointF centre, double distance)
{
    const double radians = std::isfinite(degrees) ? degrees * std::numbers::pi / 180 : 0.0;
    const double inverseDistance = std::isfinite(distance) && distance > 0 ? 1 / distance : 0.0;
    const double c = std::cos(radians), s = std::sin(radians);
    // x' = x·cos / w, w = 1 − x·sin / distance: a point turned towards the viewer (w < 1) grows.
    const QTransform rotation(c, 0, -s * inverseDistance, 0, 1, 0, 0, 0, 1);
    // The centre is moved to the origin, turned and moved back. QTransform products apply their
    // left operand first, so the move to the origin acts on a point before the turn does.
    return QTransform::fromTranslate(-centre.x(), -centre.y()) * rotation *
           QTransform::fromTranslate(centre.x(), centre.y());
}
