/*
 * Paints one round accent swatch as a checkable-looking button: a filled disc in the colour parsed
 * from its hex text, with a white checkmark and an outer ring while selected, and a focus ring
 * over the disc. The widget is sized to the ring diameter, so selecting only changes what is
 * painted. Clicks are limited to the disc by hitButton. Repaints follow both setSelected and
 * changes of the shared theme.
 */
#include "settings/AccentSwatch.h"

#include "paint/Colors.h"
#include "paint/SymbolRegistry.h"
#include "settings/SettingsMetrics.h"
#include "settings/SettingsTheme.h"

#include <QPainter>

#include <cmath>

AccentSwatch::AccentSwatch(SettingsTheme& theme, const QString& hex, QWidget* parent)
    : QAbstractButton(parent), m_theme(theme), m_hex(hex)
{
    // Strong focus lets the swatch be reached by Tab as well as by clicking.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The focus ring is drawn in the theme's accent, so a theme change has to repaint every
    // swatch.
    connect(&m_theme, &SettingsTheme::changed, this, qOverload<>(&QWidget::update));
}

void AccentSwatch::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

QSize AccentSwatch::sizeHint() const
{
    // The hint is the ring's diameter even while unselected, so the layout keeps the ring's space
    // reserved.
    const int side = static_cast<int>(SettingsMetrics::swatchRingDiameter);
    return {side, side};
}

bool AccentSwatch::hitButton(const QPoint& position) const
{
    const QPointF offset = QPointF(position) - QRectF(rect()).center();
    // A press counts only within the disc's radius of the centre; presses on the ring or in the
    // corners are ignored.
    return std::hypot(offset.x(), offset.y()) <= SettingsMetrics::swatchDiameter / 2;
}

void AccentSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const QColor color = colorFromHex(m_hex);
    const double radius = SettingsMetrics::swatchDiameter / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(centre, radius, radius);
    if (m_selected) {
        // The checkmark is painted into a box of this side centred on the disc.
        const double box = SymbolRegistry::boxSide(SettingsMetrics::checkmarkSize);
        SymbolRegistry::shared().paint(painter, QRectF(centre.x() - box / 2, centre.y() - box / 2, box, box),
                                       "checkmark"_symbol, SettingsMetrics::checkmarkSize, Fonts::Weight::bold,
                                       Qt::white);
        // A pen is centred on its path, so taking off the width puts the ring's outer edge at the
        // ring diameter. For example a 38-pixel diameter and 2-pixel width give a radius of 18,
        // spanning 17 to 19.
        const double ring = (SettingsMetrics::swatchRingDiameter - SettingsMetrics::swatchRingWidth) / 2;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(color, SettingsMetrics::swatchRingWidth));
        painter.drawEllipse(centre, ring, ring);
    }
    // The focus ring follows the disc's outline rather than the square widget.
    if (m_focusRing.isShown(*this)) {
        QPainterPath disc;
        disc.addEllipse(centre, radius, radius);
        FocusRing::paint(painter, disc, m_theme.accent());
    }
}

void AccentSwatch::focusInEvent(QFocusEvent* event)
{
    // The focus ring is told first, so its state is current when the base class handles the event.
    m_focusRing.focusIn(*event);
    QAbstractButton::focusInEvent(event);
}

void AccentSwatch::focusOutEvent(QFocusEvent* event)
{
    m_focusRing.focusOut();
    QAbstractButton::focusOutEvent(event);
}
