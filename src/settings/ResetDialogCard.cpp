/*
 * Paints the reset dialog's card as a rounded, stroked rectangle in the theme's colours and keeps
 * clicks on it from reaching the overlay beneath. It repaints whenever the theme changes.
 */
#include "settings/ResetDialogCard.h"

#include "paint/RoundedShapes.h"
#include "settings/SettingsMetrics.h"
#include "settings/SettingsTheme.h"

#include <QMouseEvent>
#include <QPainter>

ResetDialogCard::ResetDialogCard(SettingsTheme& theme, QWidget* parent) : QWidget(parent), m_theme(theme)
{
    connect(&m_theme, &SettingsTheme::changed, this, qOverload<>(&QWidget::update));
}

void ResetDialogCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QHPalette& colors = m_theme.palette();
    const QPainterPath shape =
        continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), SettingsMetrics::dialogRadius);
    painter.fillPath(shape, colors.card);
    painter.strokePath(shape, QPen(colors.border, 1));
}

// Accepting stops propagation to the parent overlay, whose handlers would otherwise treat a click
// on the card as a backdrop tap.
void ResetDialogCard::mousePressEvent(QMouseEvent* event) { event->accept(); }

void ResetDialogCard::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
