#include "island/IslandOutline.h"

#include "app/ViewHelpers.h"
#include "island/IslandFrame.h"
#include "island/IslandShape.h"

#include <QPaintEvent>
#include <QPainter>

namespace {
constexpr double strokeOpacity = 0.07;
constexpr double strokeWidth = 0.5;
} // namespace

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
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(IslandShape{IslandRadii::standardTop, m_frame.radius()}.path(island),
                       QPen(white(strokeOpacity), strokeWidth));
}
