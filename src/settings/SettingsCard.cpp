/*
 * Draws settings cards and the lines between their rows. A card stacks its rows in a vertical
 * layout with no margins or spacing, and addRowAfterDivider puts a RowDivider above each row
 * except the first. Both widgets read their colours from the palette at paint time and repaint
 * whenever the theme changes.
 */
#include "settings/SettingsCard.h"

#include "paint/RoundedShapes.h"
#include "settings/SettingsMetrics.h"
#include "settings/SettingsTheme.h"

#include <QPainter>
#include <QVBoxLayout>

SettingsCard::SettingsCard(SettingsTheme& theme, QWidget* parent) : QWidget(parent), m_theme(theme)
{
    m_rows = new QVBoxLayout(this);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    connect(&m_theme, &SettingsTheme::changed, this, qOverload<>(&QWidget::update));
}

void SettingsCard::addRow(QWidget* row) { m_rows->addWidget(row); }

void SettingsCard::addRowAfterDivider(QWidget* row)
{
    // count() counts every item already in the layout, so a row added earlier through addRow still
    // gets a divider above the next row added here.
    if (m_rows->count() > 0)
        m_rows->addWidget(new RowDivider(m_theme));
    m_rows->addWidget(row);
}

void SettingsCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QHPalette& colors = m_theme.palette();
    const QPainterPath shape = continuousRoundedRect(rect(), SettingsMetrics::cardRadius);
    // The clip also keeps the antialiased fill from spilling past the rounded corners.
    painter.setClipPath(shape);
    painter.fillPath(shape, colors.card);
    // A one-pixel line centred on the outline, of which the clip keeps the inner half.
    painter.strokePath(shape, QPen(colors.border, 1));
}

RowDivider::RowDivider(SettingsTheme& theme, QWidget* parent) : QWidget(parent), m_theme(theme)
{
    setFixedHeight(static_cast<int>(SettingsMetrics::dividerHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&m_theme, &SettingsTheme::changed, this, qOverload<>(&QWidget::update));
}

void RowDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_theme.palette().divider);
}
