/*
 * Paints the island as a black shape sized and rounded from the model, repainting on every model
 * change, and reports pointer enter and leave to the model's hover handlers.
 */
#include "app/IslandStandInView.h"

#include "app/IslandModel.h"
#include "app/ViewEnvironment.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

IslandStandInView::IslandStandInView(const ViewEnvironment& views, QWidget* parent)
    : QWidget(parent), m_model(&views.model)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // qOverload picks the argument-free update(); with this widget as the context, the connection
    // ends when the widget is destroyed.
    connect(&views.model, &ObservableObject::changed, this, qOverload<>(&QWidget::update));
}

QPainterPath IslandStandInView::islandPath(const QRectF& rect, double bottomRadius)
{
    // Clamping to half the smaller side keeps the two bottom arcs from overlapping: a 40×20 rect
    // asked for radius 15 gets 10.
    const double radius = std::clamp(bottomRadius, 0.0, std::min(rect.width(), rect.height()) / 2);
    QPainterPath path;
    path.moveTo(rect.topLeft());
    path.lineTo(rect.topRight());
    path.lineTo(rect.right(), rect.bottom() - radius);
    // Bottom-right quarter arc, swept clockwise from 0° to -90°, so the outline turns from the
    // right edge onto the bottom edge.
    path.arcTo(rect.right() - 2 * radius, rect.bottom() - 2 * radius, 2 * radius, 2 * radius, 0, -90);
    path.lineTo(rect.left() + radius, rect.bottom());
    path.arcTo(rect.left(), rect.bottom() - 2 * radius, 2 * radius, 2 * radius, -90, -90);
    path.closeSubpath();
    return path;
}

void IslandStandInView::paintEvent(QPaintEvent*)
{
    if (!m_model)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF size = m_model->currentSize();
    const QRectF island((width() - size.width()) / 2, 0, size.width(), size.height());
    painter.fillPath(islandPath(island, m_model->currentCornerRadius()), Qt::black);
}

void IslandStandInView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (!m_model)
        return;
    // Entering reports both the arrival on the collapsed island and being inside; leaving reports
    // only the latter.
    m_model->hoverEntered(true);
    m_model->hoverChanged(true);
}

void IslandStandInView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (m_model)
        m_model->hoverChanged(false);
}
