/*
 * Draws blurred images made from a path's fill or stroke, through a BlurCache when one is given,
 * at the painter's own device pixel ratio. Both paintShadow and paintBlurredStroke end in
 * drawBlurredImage, which scales the image into its logical rectangle with smooth filtering, under
 * the painter's opacity.
 */
#include "island/BlurPainting.h"

#include "island/BlurCache.h"
#include "island/BlurredImage.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>

double devicePixelRatioOf(const QPainter& painter)
{
    // A painter with no device counts as ratio 1, so the image is rendered at logical size.
    const QPaintDevice* device = painter.device();
    return device ? device->devicePixelRatio() : 1.0;
}

void drawBlurredImage(QPainter& painter, const BlurredImage& blurred, QPointF offset, double opacity)
{
    // A null image, or an opacity that is zero, negative or NaN, draws nothing.
    if (blurred.isNull() || !(opacity > 0))
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Opacity above 1 is capped, and the result multiplies the painter's current opacity, so a
    // fade already set on the painter still applies. The save and restore keep the hint and the
    // opacity local to this draw.
    painter.setOpacity(painter.opacity() * std::min(opacity, 1.0));
    painter.drawImage(blurred.rect.translated(offset), blurred.image);
    painter.restore();
}

void paintShadow(QPainter& painter, const QPainterPath& path, const QColor& color, double radius, QPointF offset)
{
    paintShadow(painter, path, color, radius, offset, BlurCache::shared());
}

void paintShadow(QPainter& painter, const QPainterPath& path, const QColor& color, double radius, QPointF offset,
                 BlurCache& cache)
{
    drawBlurredImage(painter, cache.fill(path, color, radius, devicePixelRatioOf(painter)), offset);
}

void paintBlurredStroke(QPainter& painter, const QPainterPath& path, const QPen& pen, double sigma, double opacity,
                        BlurCache* cache)
{
    if (!(opacity > 0))
        return;
    const double dpr = devicePixelRatioOf(painter);
    // Without a cache the stroke is blurred afresh on every call.
    const BlurredImage blurred = cache ? cache->stroke(path, pen, sigma, dpr) : BlurredImage::fromStroke(path, pen, sigma, dpr);
    drawBlurredImage(painter, blurred, {}, opacity);
}
