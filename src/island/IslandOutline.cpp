#include "island/IslandOutline.h"

#include "island/IslandFrame.h"
#include "paint/Colors.h"
#include "paint/IslandShape.h"

#include <QPaintEvent>
#include <QPainter>

namespace {
constexpr double strokeOpacity = 0.07;
constexpr double strokeWidth = 0.5;
} // namespace

void strokeIslandOutline(QPainter& painter, const QPainterPath& outline)
{
    painter.strokePath(outline, QPen(white(strokeOpacity), strokeWidth));
}

IslandOutline::IslandOutline(const IslandFrame& frame, QWidget* parent) : QWidget(parent), m_frame(frame)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

IslandOutline::~IslandOutline() = default;

void IslandOutline::paintEvent(QPaintEvent* event)
{
    const QRectF island = m_frame.rect();
    if (island.isEmpty() || (!m_interior.isEmpty() && (event->region() - m_interior).isEmpty()))
        return;
    if (m_frame.isSettled() && m_drawnBeneath && m_drawnBeneath())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = IslandShape{IslandRadii::standardTop, m_frame.radius()}.path(island);
    const auto stroke = [&outline](QPainter& target) { strokeIslandOutline(target, outline); };
    // A line this thin is drawn pixel by pixel, each clipped on its own: clipped to the ring the
    // aura's pulse repaints, ten times slower than an image of it. A still island keeps one.
    if (!m_frame.isSettled()) {
        stroke(painter);
        return;
    }
    const QRectF bounds = island.adjusted(-islandOutlineReach, -islandOutlineReach, islandOutlineReach, islandOutlineReach);
    forEachClipRect(painter, event->region(), [&] {
        if (!m_stroke.draw(painter, {island, m_frame.radius()}, bounds, stroke))
            stroke(painter);
    });
}
