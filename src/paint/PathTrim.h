#pragma once

#include <QPainterPath>

/// The length of `path` along its curves (flattened finely enough for strokes on screen).
double pathLength(const QPainterPath& path);

/// The part of `path` between the fractions `from` and `to` of its length (clamped to 0…1), as
/// an open path of line segments; empty when nothing remains (from ≥ to), so a trim at 0 draws
/// nothing, not even a round cap's dot. Subpaths are kept apart.
QPainterPath trimPath(const QPainterPath& path, double from, double to);
