#include "facets/RowViewport.h"

#include "facets/RowViewportIndicator.h"

#include <QWheelEvent>

#include <cmath>

namespace {
constexpr double indicatorWidth = 3;
constexpr double indicatorInset = 1;
} // namespace

RowViewport::RowViewport(QWidget* parent) : QWidget(parent), m_indicator(new RowViewportIndicator(this))
{
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    m_indicator->hide();
}

double RowViewport::mostOffset() const { return std::max(0.0, m_contentHeight - height()); }

void RowViewport::setContentHeight(double height)
{
    m_contentHeight = std::max(0.0, height);
    clampOffset();
    placeIndicator();
}

void RowViewport::setOffset(double offset)
{
    const double clamped = std::clamp(std::isfinite(offset) ? offset : 0.0, 0.0, mostOffset());
    if (clamped == m_offset)
        return;
    m_offset = clamped;
    placeIndicator();
    emit scrolled();
}

void RowViewport::clampOffset()
{
    if (m_offset > mostOffset()) {
        m_offset = mostOffset();
        emit scrolled();
    }
}

void RowViewport::wheelEvent(QWheelEvent* event)
{
    // A touchpad reports points; a wheel reports notches of 120.
    const double delta =
        !event->pixelDelta().isNull() ? event->pixelDelta().y() : event->angleDelta().y() / 120.0 * wheelStep;
    if (delta == 0 || mostOffset() <= 0) {
        event->ignore();
        return;
    }
    setOffset(m_offset - delta);
    event->accept();
}

void RowViewport::resizeEvent(QResizeEvent*)
{
    clampOffset();
    placeIndicator();
}

void RowViewport::placeIndicator()
{
    const bool overflows = m_contentHeight > height() + 0.5;
    m_indicator->setVisible(overflows);
    if (!overflows)
        return;
    m_indicator->setGeometry(QRectF(width() - indicatorWidth - indicatorInset, indicatorInset, indicatorWidth,
                                    height() - 2 * indicatorInset)
                                 .toAlignedRect());
    m_indicator->raise();
    m_indicator->setSpan(m_offset / m_contentHeight, height() / m_contentHeight);
}
