#include "island/IslandBackdrop.h"

#include "island/IslandFrame.h"
#include "island/IslandOutline.h"
#include "paint/BlurCache.h"
#include "paint/BlurPainting.h"
#include "paint/BlurredImage.h"
#include "paint/Colors.h"
#include "paint/IslandShape.h"
#include "paint/ScopedPainterState.h"

#include <QPaintEvent>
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

IslandBackdrop::IslandBackdrop(const IslandFrame& frame, QWidget* parent) : QWidget(parent), m_frame(frame)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

IslandBackdrop::~IslandBackdrop() = default;

void IslandBackdrop::setShadowShown(bool shown)
{
    if (shown == m_shadowShown)
        return;
    m_shadowShown = shown;
    update(paintedBounds(m_frame.rect()));
}

QRect IslandBackdrop::paintedBounds(const QRectF& islandRect)
{
    const double reach = 3 * shadowBlur + 1;
    return islandRect.united(islandRect.translated(shadowOffset).adjusted(-reach, -reach, reach, reach))
        .toAlignedRect();
}

QRegion IslandBackdrop::opaqueRegion(const QPainterPath& outline)
{
    const QRegion inside(outline.toFillPolygon().toPolygon());
    QRegion covered = inside;
    for (const QPoint step : {QPoint(opaqueInset, 0), QPoint(-opaqueInset, 0), QPoint(0, opaqueInset),
                              QPoint(0, -opaqueInset)})
        covered &= inside.translated(step);
    return inStrips(covered, opaqueStrip);
}

QPainterPath IslandBackdrop::shapeOf(const QRectF& island, double radius)
{
    QPainterPath shape = IslandShape{IslandRadii::standardTop, radius}.path(island);
    shape.setFillRule(Qt::WindingFill);
    return shape;
}

QRectF IslandBackdrop::stillBounds() const
{
    const QRectF island = m_frame.rect();
    const double reach = islandOutlineReach;
    return (m_shadowShown ? QRectF(paintedBounds(island)) : island).united(island.adjusted(-reach, -reach, reach, reach));
}

std::optional<KeyedDrawing> IslandBackdrop::stillBody() const
{
    const QRectF island = m_frame.rect();
    // Still as the outline and the opaque region count it: from the moment the size rests.
    if (island.isEmpty() || !m_frame.isSettled())
        return std::nullopt;
    const bool withShadow = m_shadowShown;
    const bool withOutline = m_drawsOutline && m_drawsOutline();
    KeyedDrawing body;
    body.key = {island, m_frame.radius(), (withShadow ? 1 : 0) | (withOutline ? 2 : 0)};
    // Asked for at every frame of the pulse, drawn only when the kept image is made: the shape
    // is built when it is drawn.
    body.paint = [island, radius = m_frame.radius(), withShadow, withOutline](QPainter& target) {
        const QPainterPath shape = shapeOf(island, radius);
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
            strokeIslandOutline(target, shape);
    };
    return body;
}

void IslandBackdrop::paintEvent(QPaintEvent* event)
{
    if (m_frame.rect().isEmpty())
        return;
    QRegion region = event->region();
    if (m_drawnBeneath)
        region -= m_drawnBeneath();
    if (region.isEmpty())
        return;
    QPainter painter(this);
    // Inside the body (as when a control in the island repaints) only the body's black shows.
    if (!m_opaque.isEmpty() && (region - m_opaque).isEmpty()) {
        for (const QRect& rect : region)
            painter.fillRect(rect, Qt::black);
        return;
    }
    const std::optional<KeyedDrawing> body = stillBody();
    if (!body) {
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath outline = shapeOf(m_frame.rect(), m_frame.radius());
        if (m_shadowShown) {
            // A resizing island casts a new shadow every frame; it would only churn the cache.
            drawBlurredImage(painter, BlurredImage::fromFill(outline, black(shadowOpacity), shadowBlur,
                                                             devicePixelRatioOf(painter)),
                             shadowOffset);
        }
        painter.fillPath(outline, Qt::black);
        return;
    }
    // A still island: its shadow with its body over it, kept as one image blended in each
    // rectangle repainted (around it, fifteen times a second while the aura pulses).
    const QRectF bounds = stillBounds();
    forEachClipRect(painter, region, event->region(), [&] {
        if (!m_body.draw(painter, body->key, bounds, body->paint))
            body->paint(painter);
    });
}
