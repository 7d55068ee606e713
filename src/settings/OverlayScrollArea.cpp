/*
 * Sets up a scroll area whose native bars are hidden, with two `OverlayScrollBar` indicators laid
 * over its right and bottom edges, each driving one of the area's own scroll bars.
 * `placeIndicators` positions them on every resize and every range change, and shortens each one
 * when both directions can scroll.
 */
#include "settings/OverlayScrollArea.h"

#include "settings/OverlayScrollBar.h"

#include <QScrollBar>

OverlayScrollArea::OverlayScrollArea(SettingsTheme& theme, QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // With a resizable widget, the content takes the viewport's size, and the hidden bars get a
    // range only for what exceeds it.
    setWidgetResizable(true);
    // The indicators are laid over the content instead.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAutoFillBackground(false);
    // Neither the area nor its viewport fills a background, so the window's own background shows
    // through.
    viewport()->setAutoFillBackground(false);
    m_vertical = new OverlayScrollBar(theme, *verticalScrollBar(), this);
    m_horizontal = new OverlayScrollBar(theme, *horizontalScrollBar(), this);
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, &OverlayScrollArea::placeIndicators);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &OverlayScrollArea::placeIndicators);
}

void OverlayScrollArea::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    placeIndicators();
}

void OverlayScrollArea::placeIndicators()
{
    const int bar = OverlayScrollBar::barWidth;
    // Where both show, each stops short of the corner the other runs into.
    const bool both = horizontalScrollBar()->maximum() > 0 && verticalScrollBar()->maximum() > 0;
    m_vertical->setGeometry(width() - bar, 0, bar, height() - (both ? bar : 0));
    m_horizontal->setGeometry(0, height() - bar, width() - (both ? bar : 0), bar);
    // Raising the indicators keeps them above the viewport, which is also a child of the area.
    m_vertical->raise();
    m_horizontal->raise();
}
