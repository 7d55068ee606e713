/*
 * Draws a capsule thumb over a track and keeps it in step with a `QScrollBar` it does not own.
 * `follow` runs on every range or value change and shows the indicator only while the range is not
 * empty. All geometry goes through `length`, `along` and `band`, so the same code serves both
 * orientations. A press on the thumb starts a drag that maps the pointer back to a value, a press
 * beside it pages, and wheel turns are forwarded to the bar. Hovering or dragging thickens the
 * thumb from 6 to 8.
 */
#include "settings/OverlayScrollBar.h"

#include "paint/Colors.h"
#include "paint/RoundedShapes.h"
#include "settings/SettingsTheme.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {
// These are the shortest thumb length and the gap kept at each end of the track and from the far
// edge.
constexpr double minimumThumb = 24;
constexpr double edgeInset = 2;
} // namespace

OverlayScrollBar::OverlayScrollBar(SettingsTheme& theme, QScrollBar& bar, QWidget* parent)
    : QWidget(parent), m_theme(theme), m_bar(&bar)
{
    // Only the capsules are painted, so the content beneath the indicator stays visible.
    setAttribute(Qt::WA_NoSystemBackground);
    connect(&bar, &QScrollBar::rangeChanged, this, &OverlayScrollBar::follow);
    connect(&bar, &QScrollBar::valueChanged, this, &OverlayScrollBar::follow);
    connect(&m_theme, &SettingsTheme::changed, this, qOverload<>(&QWidget::update));
    follow();
}

void OverlayScrollBar::follow()
{
    // The `QPointer` becomes null if the bar is destroyed; the indicator then hides, and every
    // handler returns early.
    setVisible(m_bar && m_bar->maximum() > m_bar->minimum());
    update();
}

bool OverlayScrollBar::isHorizontal() const { return m_bar && m_bar->orientation() == Qt::Horizontal; }

double OverlayScrollBar::length() const { return isHorizontal() ? width() : height(); }

double OverlayScrollBar::along(const QPointF& point) const { return isHorizontal() ? point.x() : point.y(); }

QRectF OverlayScrollBar::band(double start, double extent, double thickness) const
{
    if (isHorizontal())
        return {start, height() - edgeInset - thickness, extent, thickness};
    return {width() - edgeInset - thickness, start, thickness, extent};
}

QRectF OverlayScrollBar::thumbRect() const
{
    if (!m_bar)
        return {};
    const double track = length() - 2 * edgeInset;
    const double range = m_bar->maximum() - m_bar->minimum();
    const double page = m_bar->pageStep();
    // The thumb takes the visible share of the track: a track of 296 with a range of 600 and a
    // page of 300 gives 296 × 300 / 900 ≈ 98.7. It is never shorter than 24 (or the whole track,
    // if the track is shorter) and never longer than the track.
    const double extent = std::clamp(track * page / std::max(range + page, 1.0), std::min(minimumThumb, track), track);
    // At value 300 in that range the fraction is 0.5, so the thumb starts at 2 + 0.5 × (296 −
    // 98.7) ≈ 100.7.
    const double fraction = range > 0 ? (m_bar->value() - m_bar->minimum()) / range : 0;
    const double thickness = m_hovered || m_dragging ? 8 : 6;
    return band(edgeInset + fraction * (track - extent), extent, thickness);
}

void OverlayScrollBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = m_theme.isDark();
    if (m_hovered || m_dragging)
        painter.fillPath(capsule(band(edgeInset, length() - 2 * edgeInset, 8)), dark ? white(0.06) : black(0.04));
    painter.fillPath(capsule(thumbRect()), dark ? white(0.32) : black(0.28));
}

void OverlayScrollBar::mousePressEvent(QMouseEvent* event)
{
    if (!m_bar || event->button() != Qt::LeftButton)
        return;
    const QRectF thumb = thumbRect();
    const double at = along(event->position());
    const double thumbStart = along(thumb.topLeft());
    const double thumbEnd = along(thumb.bottomRight());
    if (at >= thumbStart && at <= thumbEnd) {
        m_dragging = true;
        // The offset keeps the grabbed point of the thumb under the pointer as it moves.
        m_dragOffset = at - thumbStart;
    } else {
        // A press before the thumb pages back and a press after it pages forward, as on a native
        // bar's track.
        m_bar->triggerAction(at < thumbStart ? QScrollBar::SliderPageStepSub : QScrollBar::SliderPageStepAdd);
    }
    update();
}

void OverlayScrollBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging || !m_bar)
        return;
    const QRectF thumb = thumbRect();
    // Free travel is the track less the thumb. The pointer position, less the grab offset and the
    // inset, divided by that travel gives a fraction, which is clamped to 0..1 and rounded to the
    // nearest value.
    const double track = length() - 2 * edgeInset - (isHorizontal() ? thumb.width() : thumb.height());
    const double fraction = track > 0 ? (along(event->position()) - m_dragOffset - edgeInset) / track : 0;
    const int range = m_bar->maximum() - m_bar->minimum();
    m_bar->setValue(m_bar->minimum() + static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * range)));
}

void OverlayScrollBar::mouseReleaseEvent(QMouseEvent*)
{
    m_dragging = false;
    update();
}

void OverlayScrollBar::wheelEvent(QWheelEvent* event)
{
    // The wheel event goes straight to the hidden bar, so scrolling over the indicator scrolls the
    // area.
    if (m_bar)
        QCoreApplication::sendEvent(m_bar, event);
}

void OverlayScrollBar::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void OverlayScrollBar::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}
