/*
 * Draws the viewport's position bar as a faint white pill; setSpan's two fractions set its length
 * and its place along the track.
 */
#include "facets/RowViewportIndicator.h"

#include "paint/Colors.h"
#include "paint/RoundedShapes.h"

#include <QPainter>

RowViewportIndicator::RowViewportIndicator(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void RowViewportIndicator::setSpan(double start, double length)
{
    // A span equal to the current one repaints nothing.
    if (start == m_start && length == m_length)
        return;
    m_start = start;
    m_length = length;
    update();
}

void RowViewportIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = width();
    // Never shorter than a few widths, so a long list still shows a bar to find.
    const double length = std::max(3 * side, m_length * height());
    // The start maps onto the track the bar leaves free: start 0.25, length 0.5 and height 200
    // give a bar of 100 with its top at 0.25 × 100 / 0.5 = 50. The 1e-9 floor avoids dividing by
    // zero when the whole list fits.
    const double top = m_start * (height() - length) / std::max(1e-9, 1 - m_length);
    // The clamp keeps a bar lengthened to the minimum inside the widget.
    const QRectF bar(0, std::clamp(top, 0.0, height() - length), side, length);
    painter.fillPath(continuousRoundedRect(bar, side / 2), white(0.28));
}
