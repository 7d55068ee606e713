/*
 * Paints the processor-load card. setFigures stores the latest load and history and repaints only
 * when they differ. place sets the widget's area and the plate rectangle, from which the header
 * line and the sparkline box are derived. Until place runs, the plate is an empty rectangle.
 * naturalHeight sums the same insets, line height and sparkline height that the drawing uses, so
 * the facet can size the card before placing it.
 */
#include "facets/SystemLoadCard.h"

#include "facets/FacetGeometry.h"
#include "facets/FacetPainting.h"
#include "facets/Sparkline.h"
#include "facets/SystemFigure.h"
#include "paint/Colors.h"
#include "paint/RoundedShapes.h"
#include "paint/TextDrawing.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace G = FacetGeometry::System;
using FacetPainting::lineHeight;
using FacetPainting::uiFont;
using Weight = Fonts::Weight;

SystemLoadCard::SystemLoadCard(QColor blue, QWidget* parent) : QWidget(parent), m_blue(std::move(blue))
{
    // Opaque painting holds only because paintEvent fills its whole dirty rectangle with black
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The facet is read-only: the pointer goes on to what holds it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SystemLoadCard::setFigures(std::optional<int> load, const QList<int>& history)
{
    // Comparing both the optional load and the whole history means that repeated equal figures
    // trigger no repaint.
    if (load == m_load && history == m_history)
        return;
    m_load = load;
    m_history = history;
    update();
}

void SystemLoadCard::place(const QRect& area, const QRectF& card)
{
    m_card = card;
    setGeometry(area);
}

double SystemLoadCard::headerHeight() const
{
    // The header line holds both the title and the figure, so it is as tall as the taller of their
    // two fonts.
    return std::max(lineHeight(uiFont(10.5, Weight::medium, this), this),
                    lineHeight(uiFont(11, Weight::semibold, this), this));
}

double SystemLoadCard::naturalHeight() const
{
    return G::loadCardTop + headerHeight() + G::loadCardSpacing + G::sparklineHeight + G::loadCardBottom;
}

QString SystemLoadCard::loadText() const
{
    // A load of 42 gives "42%"; no load gives the shared dash.
    return SystemFigure::text(m_load ? std::optional(QString::number(*m_load) + QStringLiteral("%")) : std::nullopt);
}

QRectF SystemLoadCard::headerLine() const
{
    return {m_card.left() + G::loadCardLeading, m_card.top() + G::loadCardTop,
            m_card.width() - G::loadCardLeading - G::loadCardTrailing, headerHeight()};
}

QRectF SystemLoadCard::sparklineArea() const
{
    const QRectF header = headerLine();
    // The sparkline starts one spacing below the header, with the same left edge and width.
    return {header.left(), header.bottom() + G::loadCardSpacing, header.width(), G::sparklineHeight};
}

void SystemLoadCard::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Paints the facet's black under the plate itself, as opaque painting requires.
    painter.fillRect(event->rect(), Qt::black);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(m_card, G::loadCardRadius), white(0.06));
    const QRectF header = headerLine();
    drawTextLine(painter, header, QStringLiteral("CPU LOAD \u00b7 LAST 24s"), uiFont(10.5, Weight::medium, this),
                 white(0.55), Qt::ElideRight);
    drawMonoDigits(painter, header, loadText(), uiFont(11, Weight::semibold, this),
                   m_load ? m_blue : white(SystemFigure::unmeasuredOpacity), Qt::AlignRight | Qt::AlignVCenter);
    Sparkline{m_history, m_blue}.paint(painter, sparklineArea());
}
