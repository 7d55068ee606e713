/*
 * Paints a symbol over a square tile, rounded or round, filled with the tint at the look's
 * opacity. The tint function is called at every paint and on each call of tint(), so a tint that
 * depends on the theme is current after each repaint the theme's changed signal triggers.
 */
#include "settings/SymbolTile.h"

#include "paint/RoundedShapes.h"
#include "paint/SymbolRegistry.h"
#include "settings/SettingsTheme.h"

#include <QPainter>

#include <cmath>

SymbolTile::SymbolTile(SettingsTheme& theme, SymbolName name, Look look, Tint tint, QWidget* parent)
    : QWidget(parent), m_name(name), m_look(look), m_tint(std::move(tint))
{
    // Mouse events pass through to the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The side is rounded up to whole pixels: 27.5 gives a 28 × 28 widget.
    const int side = static_cast<int>(std::ceil(look.side));
    setFixedSize(side, side);
    connect(&theme, &SettingsTheme::changed, this, qOverload<>(&QWidget::update));
}

void SymbolTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = m_tint();
    QColor fill = tint;
    // The fill's alpha is the look's opacity times the tint's own alpha: 0.15 over a tint at 0.5
    // gives 0.075.
    fill.setAlphaF(m_look.fillOpacity * tint.alphaF());
    const QRectF tile = rect();
    QPainterPath shape;
    if (m_look.circle)
        shape.addEllipse(tile);
    else
        shape = continuousRoundedRect(tile, m_look.cornerRadius);
    painter.fillPath(shape, fill);
    SymbolRegistry::shared().paint(painter, tile, m_name, m_look.symbolSize, m_look.weight, tint);
}
