/*
 * Builds the settings window's fixed-width sidebar. A header holds the app icon and two text
 * lines. Below it comes one SidebarRow per section, in the order of allSettingsSections, with a
 * stretch that keeps the rows at the top. A click on a row only emits sectionChosen; this class
 * changes the highlight only in showSelected, which the owner calls. AppIconView paints the
 * application's window icon, or a painted tile in the theme's accent when no icon is set.
 */
#include "settings/SettingsSidebar.h"

#include "paint/Colors.h"
#include "paint/RoundedShapes.h"
#include "settings/SettingsMetrics.h"
#include "settings/SettingsTheme.h"
#include "settings/SidebarRow.h"
#include "settings/TextBlock.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QVBoxLayout>

SettingsSidebar::SettingsSidebar(SettingsTheme& theme, QWidget* parent) : QWidget(parent), m_theme(theme)
{
    setFixedWidth(static_cast<int>(SettingsMetrics::sidebarWidth));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(SettingsMetrics::sidebarPadding.margins().toMargins());
    column->setSpacing(0);
    // AlignLeft keeps the header at its size hint instead of stretching it across the sidebar.
    column->addWidget(makeHeader(), 0, Qt::AlignLeft);

    auto* rows = new QVBoxLayout;
    rows->setSpacing(static_cast<int>(SettingsMetrics::sidebarRowSpacing));
    for (SettingsSection section : allSettingsSections) {
        auto* row = new SidebarRow(theme, section);
        // Each row is named after its section's raw value, so it can be found with findChild by
        // that string.
        row->setObjectName(rawValue(section));
        // section is captured by value, so each row reports its own section.
        connect(row, &SidebarRow::clicked, this, [this, section] { emit sectionChosen(section); });
        rows->addWidget(row);
        m_rows << row;
    }
    column->addLayout(rows);
    column->addStretch(1);
    connect(&m_theme, &SettingsTheme::changed, this, qOverload<>(&QWidget::update));
}

QWidget* SettingsSidebar::makeHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(SettingsMetrics::sidebarHeaderPadding.margins().toMargins());
    row->setSpacing(static_cast<int>(SettingsMetrics::sidebarHeaderSpacing));
    row->addWidget(new AppIconView(m_theme), 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(static_cast<int>(SettingsMetrics::labelSpacing));
    names->addWidget(new TextBlock(m_theme, SettingsMetrics::appNameSize, Fonts::Weight::semibold, TextColor::text(),
                                   QStringLiteral("Nimbrel")));
    // A fixed text, whatever the build's version.
    names->addWidget(new TextBlock(m_theme, SettingsMetrics::versionSize, Fonts::Weight::regular, TextColor::sub(),
                                   QStringLiteral("Version 2.0")));
    row->addLayout(names);
    return header;
}

void SettingsSidebar::showSelected(SettingsSection section)
{
    // Every row is set, so the old highlight is cleared without tracking it; a section with no row
    // leaves none selected.
    for (SidebarRow* row : m_rows)
        row->setSelected(row->section() == section);
}

SidebarRow* SettingsSidebar::row(SettingsSection section) const
{
    for (SidebarRow* row : m_rows) {
        if (row->section() == section)
            return row;
    }
    // Reached only for a section with no row, which the constructor's loop over every section
    // rules out.
    return nullptr;
}

void SettingsSidebar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QHPalette& colors = m_theme.palette();
    painter.fillRect(rect(), colors.sidebar);
    // The line between the sidebar and the detail area, inside the sidebar's width.
    painter.fillRect(QRect(width() - 1, 0, 1, height()), colors.border);
}

AppIconView::AppIconView(SettingsTheme& theme, QWidget* parent) : QWidget(parent), m_theme(theme)
{
    setFixedSize(static_cast<int>(SettingsMetrics::appIconSide), static_cast<int>(SettingsMetrics::appIconSide));
    // Clicks pass through to the header underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&m_theme, &SettingsTheme::changed, this, qOverload<>(&QWidget::update));
}

void AppIconView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QIcon icon = QGuiApplication::windowIcon();
    // With a window icon set, it is drawn scaled into the whole square and the painted fallback is
    // skipped.
    if (!icon.isNull()) {
        icon.paint(&painter, rect());
        return;
    }
    // In the 32 × 32 square the tile runs from 1.5 to 30.5, so it is 29 wide with a corner radius
    // of 29 × 0.225 = 6.525.
    const QRectF tile = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const QPainterPath shape = continuousRoundedRect(tile, tile.width() * 0.225);
    QLinearGradient body(tile.topLeft(), tile.bottomLeft());
    body.setColorAt(0, colorFromHex(QStringLiteral("#3A3A3E")));
    body.setColorAt(1, colorFromHex(QStringLiteral("#111113")));
    painter.fillPath(shape, body);
    painter.strokePath(shape, QPen(white(0.12), 0.5));

    // A 16 × 5.5 capsule centred across the tile and 4 pixels below its top: x runs from 8 to 24
    // and y from 5.5 to 11.
    const QRectF island(tile.center().x() - 8, tile.top() + 4, 16, 5.5);
    QColor glow = m_theme.accent();
    // The glow fades from the accent at alpha 0.55, centred 1 pixel below the capsule's centre, to
    // fully transparent at radius 11.
    QRadialGradient aura(island.center() + QPointF(0, 1), 11);
    glow.setAlphaF(0.55);
    aura.setColorAt(0, glow);
    glow.setAlphaF(0);
    aura.setColorAt(1, glow);
    painter.save();
    // The clip keeps the glow inside the tile, and the save/restore lifts the clip again before
    // the capsule is drawn on top.
    painter.setClipPath(shape);
    painter.fillRect(tile, aura);
    painter.restore();
    painter.fillPath(capsule(island), Qt::black);
}
