/*
 * Draws one sidebar section as a clickable row: a rounded shape filled with the theme's accent
 * while selected, the section's symbol in a square frame at the left, and its title after it.
 * Symbol and title are white when selected and take palette colours otherwise. The row repaints
 * when the theme changes or the selection is set. The focus ring is drawn over the same shape
 * whenever the FocusRing member, told of focus changes by the two focus handlers, reports it
 * shown.
 */
#include "settings/SidebarRow.h"

#include "paint/Fonts.h"
#include "paint/RoundedShapes.h"
#include "paint/SymbolRegistry.h"
#include "paint/TextDrawing.h"
#include "paint/TextMetrics.h"
#include "settings/SettingsMetrics.h"
#include "settings/SettingsTheme.h"

#include <QPainter>

#include <cmath>

SidebarRow::SidebarRow(SettingsTheme& theme, SettingsSection section, QWidget* parent)
    : QAbstractButton(parent), m_theme(theme), m_section(section)
{
    // A click takes the focus too: otherwise the focused control of the page it replaces keeps
    // it, and when that page hides, Qt hands the focus on as if Tab had been pressed, ring and all.
    setFocusPolicy(Qt::StrongFocus);
    // Expanding across, the row fills the sidebar's width; fixed in height, it keeps the height
    // sizeHint gives.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&m_theme, &SettingsTheme::changed, this, qOverload<>(&QWidget::update));
}

void SidebarRow::setSelected(bool selected)
{
    // Stores and repaints even when the value is unchanged; no signal is emitted, so the owner
    // keeps rows and pages in step itself.
    m_selected = selected;
    update();
}

QFont SidebarRow::titleFont() const
{
    return Fonts::ui(SettingsMetrics::sidebarTitleSize, Fonts::Weight::medium, this);
}

QSize SidebarRow::sizeHint() const
{
    // The row is as tall as the taller of the symbol frame and the title's line height, plus the
    // row's vertical padding, rounded up so the title is never cut.
    const double content = std::max(SettingsMetrics::sidebarSymbolFrame, TextMetrics(titleFont(), this).height());
    return {static_cast<int>(SettingsMetrics::sidebarWidth - SettingsMetrics::sidebarPadding.horizontal()),
            static_cast<int>(std::ceil(content + SettingsMetrics::sidebarRowPadding.vertical()))};
}

void SidebarRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QHPalette& colors = m_theme.palette();
    const QPainterPath shape = continuousRoundedRect(rect(), SettingsMetrics::sidebarRowRadius);
    if (m_selected)
        painter.fillPath(shape, m_theme.accent());

    const QRectF content = SettingsMetrics::sidebarRowPadding.inset(rect());
    const double frame = SettingsMetrics::sidebarSymbolFrame;
    // The symbol frame is square and centred vertically in the padded content, so a title taller
    // than the frame does not push it off centre.
    const QRectF symbol(content.left(), content.center().y() - frame / 2, frame, frame);
    SymbolRegistry::shared().paint(painter, symbol, ::icon(m_section), SettingsMetrics::sidebarSymbolSize,
                                   Fonts::Weight::regular, m_selected ? QColor(Qt::white) : colors.sub);
    // The title takes the rest of the content's width, from just past the symbol frame to the
    // right padding.
    const double textLeft = symbol.right() + SettingsMetrics::sidebarRowSpacingInside;
    drawTextLine(painter, QRectF(textLeft, content.top(), content.right() - textLeft, content.height()),
                 ::title(m_section), titleFont(), m_selected ? QColor(Qt::white) : colors.text);
    if (m_focusRing.isShown(*this))
        FocusRing::paint(painter, shape, m_theme.accent());
}

void SidebarRow::focusInEvent(QFocusEvent* event)
{
    m_focusRing.focusIn(*event);
    QAbstractButton::focusInEvent(event);
}

void SidebarRow::focusOutEvent(QFocusEvent* event)
{
    m_focusRing.focusOut();
    QAbstractButton::focusOutEvent(event);
}
