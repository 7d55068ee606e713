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
constexpr double minimumThumb = 24;
constexpr double edgeInset = 2;
} // namespace

OverlayScrollBar::OverlayScrollBar(SettingsTheme& theme, QScrollBar& bar, QWidget* parent)
    : QWidget(parent), m_theme(theme), m_bar(&bar)
{
    setAttribute(Qt::WA_NoSystemBackground);
    connect(&bar, &QScrollBar::rangeChanged, this, &OverlayScrollBar::follow);
    connect(&bar, &QScrollBar::valueChanged, this, &OverlayScrollBar::follow);
    connect(&m_theme, &SettingsTheme::changed, this, qOverload<>(&QWidget::update));
    follow();
}

void OverlayScrollBar::follow()
{
    setVisible(m_bar && m_bar->maximum() > m_bar->minimum());
    update();
}

QRectF OverlayScrollBar::thumbRect() const
{
    if (!m_bar)
        return {};
    const double track = height() - 2 * edgeInset;
    const double range = m_bar->maximum() - m_bar->minimum();
    const double page = m_bar->pageStep();
    const double length = std::clamp(track * page / std::max(range + page, 1.0), minimumThumb, track);
    const double fraction = range > 0 ? (m_bar->value() - m_bar->minimum()) / range : 0;
    const double thickness = m_hovered || m_dragging ? 8 : 6;
    return {width() - edgeInset - thickness, edgeInset + fraction * (track - length), thickness, length};
}

void OverlayScrollBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = m_theme.isDark();
    if (m_hovered || m_dragging)
        painter.fillPath(capsule(QRectF(width() - edgeInset - 8, edgeInset, 8, height() - 2 * edgeInset)),
                         dark ? white(0.06) : black(0.04));
    painter.fillPath(capsule(thumbRect()), dark ? white(0.32) : black(0.28));
}

void OverlayScrollBar::mousePressEvent(QMouseEvent* event)
{
    if (!m_bar || event->button() != Qt::LeftButton)
        return;
    const QRectF thumb = thumbRect();
    const double y = event->position().y();
    if (y >= thumb.top() && y <= thumb.bottom()) {
        m_dragging = true;
        m_dragOffset = y - thumb.top();
    } else {
        m_bar->triggerAction(y < thumb.top() ? QScrollBar::SliderPageStepSub : QScrollBar::SliderPageStepAdd);
    }
    update();
}

void OverlayScrollBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging || !m_bar)
        return;
    const QRectF thumb = thumbRect();
    const double track = height() - 2 * edgeInset - thumb.height();
    const double fraction = track > 0 ? (event->position().y() - m_dragOffset - edgeInset) / track : 0;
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
