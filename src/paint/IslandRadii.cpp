/*
 * Clamps the island's ear and bottom-corner radii to a rectangle, with non-finite or negative
 * inputs as zero.
 */
#include "paint/IslandRadii.h"

#include <algorithm>
#include <cmath>

namespace {
double nonNegative(double value) { return std::isfinite(value) && value > 0 ? value : 0.0; }
} // namespace

IslandRadii IslandRadii::clamped(const QRectF& rect, double topRadius, double bottomRadius)
{
    const double w = nonNegative(rect.width()), h = nonNegative(rect.height());
    const double top = std::min(std::min(w * 0.5, nonNegative(topRadius)), h * 0.5);
    // For a 30 × 16 rect, top 11 becomes 8 (h/2), and bottom 20 becomes 7 (w/2 − 8).
    const double bottom = std::max(0.0, std::min(std::min(w * 0.5 - top, nonNegative(bottomRadius)), h - top));
    return {top, bottom};
}
