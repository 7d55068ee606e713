#pragma once

class QPainter;
class QPainterPath;

/// The island's faint outline painter: the island shape stroked in white 0.07, half a point wide.
struct IslandOutline {
    /// How far the stroke and its antialiasing reach past the island, in points.
    static constexpr double reach = 2;

    /// Strokes `outline` as the island's outline.
    static void stroke(QPainter& painter, const QPainterPath& outline);
};
