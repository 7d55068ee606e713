/*
 * Hosts the current settings page inside an overlay scroll area. The scrolled column holds the
 * title, a fixed gap, every page shown so far, and a closing stretch. showPage sets the title,
 * hides the old page, shows the new one and scrolls back to the top-left corner. Pages stay in the
 * column once added. This widget paints the page background itself and fits the scroll area to its
 * whole rect on every resize.
 */
#include "settings/SettingsDetail.h"

#include "settings/OverlayScrollArea.h"
#include "settings/SettingsMetrics.h"
#include "settings/SettingsTheme.h"
#include "settings/TextBlock.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

SettingsDetail::SettingsDetail(SettingsTheme& theme, QWidget* parent) : QWidget(parent), m_theme(theme)
{
    // Scrolls down a long page; in a window narrower than the page, across it as well.
    m_scroll = new OverlayScrollArea(theme, this);

    auto* content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(SettingsMetrics::detailPadding.margins().toMargins());
    m_column->setSpacing(0);
    m_title = new TextBlock(theme, SettingsMetrics::pageTitleSize, Fonts::Weight::bold, TextColor::text());
    m_column->addWidget(m_title);
    m_column->addSpacing(static_cast<int>(SettingsMetrics::pageTitleGap));
    // The stretch stays last because showPage inserts pages at count() - 1, just above it, so a
    // short page sits under the title instead of being spread out.
    m_column->addStretch(1);
    m_scroll->setWidget(content);
    // setWidget fills the content with the application's window colour; the page colour is drawn here.
    content->setAutoFillBackground(false);

    connect(&m_theme, &SettingsTheme::changed, this, qOverload<>(&QWidget::update));
}

void SettingsDetail::showPage(const QString& title, QWidget* page)
{
    m_title->setText(title);
    if (page != m_current) {
        if (m_current)
            m_current->hide();
        // A page shown before is already in the column, so it is only shown again and never
        // inserted a second time.
        if (m_column->indexOf(page) < 0)
            m_column->insertWidget(m_column->count() - 1, page);
        page->show();
        m_current = page;
    }
    // Both bars are reset even when the same page is shown again, so it always opens at its start.
    m_scroll->verticalScrollBar()->setValue(0);
    m_scroll->horizontalScrollBar()->setValue(0);
}

void SettingsDetail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_theme.palette().pageBg);
}

void SettingsDetail::resizeEvent(QResizeEvent*)
{
    m_scroll->setGeometry(rect());
}
