/*
 * A widget that paints one part of the System facet through a supplied function. It maps its own
 * pixels to the facet's content coordinates by the offset between its position and the content
 * origin that place gives it.
 */
#include "facets/SystemPart.h"

#include <QPaintEvent>
#include <QPainter>

SystemPart::SystemPart(Painter paint, QWidget* parent) : QWidget(parent), m_paint(std::move(paint))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The facet is read-only: the pointer goes on to what holds it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SystemPart::place(const QRect& area, QPointF contentOrigin)
{
    m_contentOrigin = contentOrigin;
    setGeometry(area);
}

// At pos (20, 100) with content origin (8, 0), this widget's pixel (0, 0) is content point (12,
// 100).
QPoint SystemPart::contentOffset() const { return pos() - m_contentOrigin.toPoint(); }

// Moves the parent's area into this widget's coordinates and drops the part of it that lies
// outside the widget.
void SystemPart::updateArea(const QRect& area) { update(area.translated(-pos()) & rect()); }

void SystemPart::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::black);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPoint offset = contentOffset();
    // The painter is shifted so that the painter function draws in content coordinates, and the
    // dirty region is moved by the same offset so that it matches.
    painter.translate(-offset);
    m_paint(painter, event->region().translated(offset));
}
