#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

class QPainter;

/// A small line chart of percentages, oldest at the left, with the area below the line shaded.
/// It fills whatever size it is given; values outside 0…100 are drawn beyond the insets, not clamped.
struct Sparkline {
    QList<int> values;
    QColor color;

    /// Point i at x = i / d × w (d = n − 1 from three values on, else 1) and
    /// y = (1 − vᵢ / 100) × (h − 4) + 2.
    static QList<QPointF> points(const QList<int>& values, QSizeF size);
    /// (0, h), the points, (w, h), closed; empty without values.
    static QPainterPath areaPath(const QList<int>& values, QSizeF size);
    /// Through the points in order; empty without values.
    static QPainterPath linePath(const QList<int>& values, QSizeF size);

    /// The area in a top-to-bottom fade of the colour (0.45 to 0), the line over it 2 wide.
    void paint(QPainter& painter, const QRectF& rect) const;
};
