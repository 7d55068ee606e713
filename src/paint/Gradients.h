#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QList>
#include <QRectF>

/// A linear gradient from `start` to `end` through `colors` at evenly spaced stops (one colour
/// fills the whole way; none gives transparent).
QLinearGradient evenlySpacedGradient(QPointF start, QPointF end, const QList<QColor>& colors);

/// Evenly spaced colours from the leading (left) to the trailing (right) edge of `rect`.
QLinearGradient leadingToTrailingGradient(const QRectF& rect, const QList<QColor>& colors);

/// Evenly spaced colours from the top-leading to the bottom-trailing corner of `rect`.
QLinearGradient topLeadingToBottomTrailingGradient(const QRectF& rect, const QList<QColor>& colors);
