/*
 * Draws blurred shadows and stroke halos, taken from a `BlurCache` or made afresh at the painter's
 * device pixel ratio. `drawBlurredImage` draws the image unscaled on the nearest whole device
 * pixel when its ratio matches the device and the painter only translates; otherwise it scales the
 * image smoothly into its rectangle. Painter state is saved and restored around each draw.
 */
#include "paint/BlurPainting.h"

#include "paint/BlurCache.h"
#include "paint/BlurredImage.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <optional>

double devicePixelRatioOf(const QPainter& painter)
{
    const QPaintDevice* device = painter.device();
    // A painter with no device counts as ratio 1.
    return device ? device->devicePixelRatio() : 1.0;
}

namespace {

/// `point` moved to the nearest whole device pixel under the painter's translation: an image at
/// the device's resolution drawn there is a plain blend, not a resampling.
std::optional<QPointF> onWholeDevicePixel(const QPainter& painter, QPointF point, double dpr)
{
    const QTransform& transform = painter.worldTransform();
    // Under scaling, rotation or shear there is no one-for-one placement, so the caller falls back
    // to scaled drawing.
    if (transform.type() > QTransform::TxTranslate)
        return std::nullopt;
    const QPointF device = transform.map(point) * dpr;
    const QPointF snapped(std::round(device.x()) / dpr, std::round(device.y()) / dpr);
    // Returned in the painter's coordinates. Example: x 10.1 with dx 0.3 at ratio 2 maps to 20.8,
    // rounds to 21, giving 10.5 − 0.3 = 10.2.
    return snapped - QPointF(transform.dx(), transform.dy());
}

} // namespace

void drawBlurredImage(QPainter& painter, const BlurredImage& blurred, QPointF offset, double opacity)
{
    // `!(opacity > 0)` also rejects NaN.
    if (blurred.isNull() || !(opacity > 0))
        return;
    painter.save();
    // An opacity above 1 is capped at 1 and multiplied into whatever opacity the painter already
    // has.
    painter.setOpacity(painter.opacity() * std::min(opacity, 1.0));
    const QRectF target = blurred.rect.translated(offset);
    const double dpr = devicePixelRatioOf(painter);
    const std::optional<QPointF> whole =
        blurred.image.devicePixelRatio() == dpr ? onWholeDevicePixel(painter, target.topLeft(), dpr) : std::nullopt;
    if (whole) {
        // Drawn at a point, the image takes its own ratio's size, so no resampling happens.
        painter.drawImage(*whole, blurred.image);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, blurred.image);
    }
    painter.restore();
}

void paintShadow(QPainter& painter, const QPainterPath& path, const QColor& color, double radius, QPointF offset)
{
    paintShadow(painter, path, color, radius, offset, &BlurCache::shared());
}

void paintShadow(QPainter& painter, const QPainterPath& path, const QColor& color, double radius, QPointF offset,
                 BlurCache* cache)
{
    const double dpr = devicePixelRatioOf(painter);
    // Afresh, the shadow is made at the device's resolution as the cache keeps it, to draw the same.
    const BlurredImage shadow = cache ? cache->fill(path, color, radius, dpr)
                                      : BlurredImage::fromFill(path, color, radius, dpr).atDeviceResolution(dpr);
    drawBlurredImage(painter, shadow, offset);
}

void paintBlurredStroke(QPainter& painter, const QPainterPath& path, const QPen& pen, double sigma, double opacity,
                        BlurCache* cache, const QRectF& extent, const QRectF& needed)
{
    // Skipped before any blur is made, NaN included.
    if (!(opacity > 0))
        return;
    const double dpr = devicePixelRatioOf(painter);
    // A cache ignores `extent` and `needed` and keeps the whole halo. An uncached halo stays at
    // its reduced scale, so `drawBlurredImage` scales it smoothly.
    const BlurredImage blurred = cache ? cache->stroke(path, pen, sigma, dpr)
                                       : BlurredImage::fromStroke(path, pen, sigma, dpr,
                                                                  extent.isNull() ? path.boundingRect() : extent,
                                                                  needed);
    drawBlurredImage(painter, blurred, {}, opacity);
}
