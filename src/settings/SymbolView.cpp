/*
 * Paints one symbol, centred by the symbol registry in a fixed frame, in the colour the role gives
 * for the theme at each paint. Theme changes and setColorRole both repaint.
 */
#include "settings/SymbolView.h"

#include "paint/SymbolRegistry.h"
#include "settings/SettingsTheme.h"

#include <QPainter>

#include <cmath>

SymbolView::SymbolView(SettingsTheme& theme, SymbolName name, double pointSize, Fonts::Weight weight,
                       ColorRole color, QSizeF frame, QWidget* parent)
    : QWidget(parent), m_theme(theme), m_name(name), m_pointSize(pointSize), m_weight(weight),
      m_color(std::move(color))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The frame is rounded up to whole pixels and fixed, so layouts never stretch it.
    setFixedSize(static_cast<int>(std::ceil(frame.width())), static_cast<int>(std::ceil(frame.height())));
    connect(&m_theme, &SettingsTheme::changed, this, qOverload<>(&QWidget::update));
}

void SymbolView::setColorRole(ColorRole color)
{
    m_color = std::move(color);
    update();
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    SymbolRegistry::shared().paint(painter, rect(), m_name, m_pointSize, m_weight, m_color(m_theme));
}
