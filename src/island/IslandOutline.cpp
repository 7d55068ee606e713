/*
 * Strokes the island's outline path with a faint white half-point pen.
 */
#include "island/IslandOutline.h"

#include "paint/Colors.h"

#include <QPainter>

namespace {
constexpr double strokeOpacity = 0.07;
constexpr double strokeWidth = 0.5;
} // namespace

void IslandOutline::stroke(QPainter& painter, const QPainterPath& outline)
{
    painter.strokePath(outline, QPen(white(strokeOpacity), strokeWidth));
}
