#include "island/IslandBackdrop.h"

#include "app/ViewHelpers.h"
#include "island/BlurPainting.h"
#include "island/BlurredImage.h"
#include "island/IslandFrame.h"
#include "island/IslandShape.h"

#include <QPaintEvent>
#include <QPainter>

namespace {
constexpr double shadowOpacity = 0.6;
constexpr double shadowBlur = 22;
constexpr QPointF shadowOffset{0, 18};
/// How far inside the outline's polygon (whose corners are rounded to whole pixels) a pixel must
/// lie to be covered in full by the antialiased body.
constexpr int opaqueInset = 3;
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
    return covered;
}

void IslandBackdrop::paintEvent(QPaintEvent* event)
{
    const QRectF island = m_frame.rect();
    if (island.isEmpty())
        return;
    QPainter painter(this);
    // Inside the body (as when a control in the island repaints) only the body's black shows.
    if (!m_opaque.isEmpty() && (event->region() - m_opaque).isEmpty()) {
        for (const QRect& rect : event->region())
            painter.fillRect(rect, Qt::black);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape = IslandShape{IslandRadii::standardTop, m_frame.radius()}.path(island);
    shape.setFillRule(Qt::WindingFill);
    if (m_shadowShown) {
        if (m_frame.isMoving()) {
            // A resizing island casts a new shadow every frame; it would only churn the cache.
            drawBlurredImage(painter, BlurredImage::fromFill(shape, black(shadowOpacity), shadowBlur,
                                                             devicePixelRatioOf(painter)),
                             shadowOffset);
        } else {
            paintShadow(painter, shape, black(shadowOpacity), shadowBlur, shadowOffset);
        }
    }
    painter.fillPath(shape, Qt::black);
}
