#pragma once

#include <QRectF>

/// The island outline's two radii after clamping to a rectangle, in this order:
/// top = min(w/2, topRadius, h/2), then bottom = min(w/2 − top, bottomRadius, h − top).
/// The ears never take more than half the width or height; the bottom corners never reach past
/// the middle of the set-in body, nor above the ears. Negative or missing radii count as 0.
struct IslandRadii {
    /// The ears' radius wherever the island is drawn.
    static constexpr double standardTop = 11;

    double top = 0;
    double bottom = 0;

    static IslandRadii clamped(const QRectF& rect, double topRadius, double bottomRadius);
};
