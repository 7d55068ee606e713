#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

class BlurCache;
class QPainter;
class QPainterPath;
class QPen;
struct BlurredImage;

/// Draws a blurred image into its rectangle, moved by `offset`, at `opacity`, smoothly scaled.
void drawBlurredImage(QPainter& painter, const BlurredImage& blurred, QPointF offset = {}, double opacity = 1.0);

/// The soft shadow of `path`: the shape filled with `color`, blurred with a Gaussian of `radius`
/// points (σ), moved by `offset`. Drawn for the painter's device pixel ratio; kept in `cache`,
/// the shared one unless given. A shape that is seldom drawn twice (a bar that grows every
/// second) passes no cache and is blurred afresh, to the same pixels.
void paintShadow(QPainter& painter, const QPainterPath& path, const QColor& color, double radius, QPointF offset);
void paintShadow(QPainter& painter, const QPainterPath& path, const QColor& color, double radius, QPointF offset,
                 BlurCache* cache);

/// `path` stroked with `pen`, blurred with a Gaussian of `sigma` points, at `opacity`: a halo.
/// A shape that changes every frame (a growing sweep) passes no cache and is blurred afresh, on
/// the pixels of a stroke spanning `extent` when given, and only as far as what lies in `needed`
/// takes when given (see `BlurredImage::fromStroke`).
void paintBlurredStroke(QPainter& painter, const QPainterPath& path, const QPen& pen, double sigma, double opacity,
                        BlurCache* cache = nullptr, const QRectF& extent = {}, const QRectF& needed = {});

/// The device pixel ratio a painter draws at (1 when it has no device).
double devicePixelRatioOf(const QPainter& painter);
