#include "island/IslandBody.h"

#include "island/IslandOutline.h"
#include "paint/BlurCache.h"
#include "paint/BlurPainting.h"
#include "paint/BlurredImage.h"
#include "paint/Colors.h"
#include "paint/IslandShape.h"
#include "paint/ScopedPainterState.h"

#include <QPainter>

#include <algorithm>

namespace {
constexpr double shadowOpacity = 0.6;
constexpr double shadowBlur = 22;
constexpr QPointF shadowOffset{0, 18};
/// How far inside the outline's polygon (whose corners are rounded to whole pixels) a pixel must
/// lie to be covered in full by the antialiased body.
constexpr int opaqueInset = 3;
/// The height of the strips the opaque region is cut into.
constexpr int opaqueStrip = 8;

/// The part of `region` (one run of pixels a row, as an island's outline gives) made of strips
/// `height` rows high, each as wide as the narrowest row in it: a few rectangles instead of one
/// for every row along a curve, so a region cut from around it is quick to clip to.
QRegion inStrips(const QRegion& region, int height)
{
    const QRect bounds = region.boundingRect();
    QRegion strips;
    for (int top = bounds.top(); top <= bounds.bottom(); top += height) {
        const QRect strip(bounds.left(), top, bounds.width(), std::min(height, bounds.bottom() + 1 - top));
        const QRegion rows = region.intersected(strip);
        int left = bounds.left(), right = bounds.right(), covered = 0;
        for (const QRect& rect : rows) {
            left = std::max(left, rect.left());
            right = std::min(right, rect.right());
            covered += rect.height();
        }
        if (covered == strip.height() && right >= left)
            strips += QRect(QPoint(left, top), QPoint(right, strip.bottom()));
    }
    return strips;
}
} // namespace

QRect IslandBody::paintedBounds(const QRectF& islandRect)
{
    const double reach = 3 * shadowBlur + 1;
    return islandRect.united(islandRect.translated(shadowOffset).adjusted(-reach, -reach, reach, reach))
        .toAlignedRect();
}

QRegion IslandBody::opaqueRegion(const QPainterPath& outline)
{
    const QRegion inside(outline.toFillPolygon().toPolygon());
    QRegion covered = inside;
    for (const QPoint step : {QPoint(opaqueInset, 0), QPoint(-opaqueInset, 0), QPoint(0, opaqueInset),
                              QPoint(0, -opaqueInset)})
        covered &= inside.translated(step);
    return inStrips(covered, opaqueStrip);
}

void IslandBody::paintMoving(QPainter& painter, const QRectF& island, double radius) const
{
    ScopedPainterState state(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = IslandShape::outline(island, radius);
    if (m_shadowShown) {
        // A resizing island casts a new shadow every frame; it would only churn the cache.
        drawBlurredImage(painter,
                         BlurredImage::fromFill(shape, black(shadowOpacity), shadowBlur, devicePixelRatioOf(painter)),
                         shadowOffset);
    }
    painter.fillPath(shape, Qt::black);
}

QRectF IslandBody::stillBounds(const QRectF& island) const
{
    const double reach = IslandOutline::reach;
    return (m_shadowShown ? QRectF(paintedBounds(island)) : island).united(island.adjusted(-reach, -reach, reach, reach));
}

KeyedDrawing IslandBody::still(const QRectF& island, double radius, bool withOutline) const
{
    const bool withShadow = m_shadowShown;
    KeyedDrawing body;
    body.key = {island, radius, (withShadow ? 1 : 0) | (withOutline ? 2 : 0)};
    // Asked for at every frame of the pulse, drawn only when a kept image is made: the shape is
    // built when it is drawn.
    body.paint = [island, radius, withShadow, withOutline](QPainter& target) {
        const QPainterPath shape = IslandShape::outline(island, radius);
        ScopedPainterState state(target);
        target.setRenderHint(QPainter::Antialiasing);
        if (withShadow) {
            const BlurredImage shadow =
                BlurCache::shared().fill(shape, black(shadowOpacity), shadowBlur, devicePixelRatioOf(target));
            if (!drawAtDevicePixels(target, shadow.image, shadow.rect.topLeft() + shadowOffset))
                drawBlurredImage(target, shadow, shadowOffset);
        }
        target.fillPath(shape, Qt::black);
        if (withOutline)
            IslandOutline::stroke(target, shape);
    };
    return body;
}
