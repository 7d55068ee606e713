/*
 * Paints one figure tile: a faint rounded plate with a symbol and caption in a header row, and
 * under it the figure in mono digits, either alone at 14 points or at 12 points with its unit at
 * 11 points beside it. The tile keeps its figure and the plate rectangle that place hands it, and
 * setFigure repaints the whole widget only when the figure differs. naturalHeight adds up the same
 * insets, header height and figure line that paintEvent lays the plate out with, so a layout sized
 * from it fits the drawing.
 */
#include "facets/SystemTile.h"

#include "facets/FacetGeometry.h"
#include "facets/FacetPainting.h"
#include "facets/SystemFigure.h"
#include "paint/Colors.h"
#include "paint/RoundedShapes.h"
#include "paint/SymbolRegistry.h"
#include "paint/TextDrawing.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace G = FacetGeometry::System;
using FacetPainting::lineHeight;
using FacetPainting::uiFont;
using Weight = Fonts::Weight;

SystemTile::SystemTile(SymbolName symbol, QString caption, QColor color, QString unit, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_caption(std::move(caption)), m_color(std::move(color)), m_unit(std::move(unit))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The facet is read-only: the pointer goes on to what holds it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SystemTile::setFigure(std::optional<QString> figure)
{
    // Optionals compare by presence and then by text, so a second unmeasured figure also repaints
    // nothing.
    if (figure == m_figure)
        return;
    m_figure = std::move(figure);
    update();
}

QString SystemTile::text() const { return SystemFigure::text(m_figure); }

void SystemTile::place(const QRect& area, const QRectF& tile)
{
    m_tile = tile;
    setGeometry(area);
}

double SystemTile::headerHeight() const
{
    // The header row is as tall as the taller of the symbol's box and the caption's line, so
    // neither is cut.
    return std::max(SymbolRegistry::boxSide(G::tileSymbolSize), lineHeight(uiFont(9.5, Weight::regular, this), this));
}

double SystemTile::figureHeight() const
{
    // Without a unit the figure stands alone at 14 points; with one, the row must hold both the
    // 12-point figure and the 11-point unit, so it takes the taller of their lines.
    if (m_unit.isEmpty())
        return lineHeight(uiFont(14, Weight::semibold, this), this);
    return std::max(lineHeight(uiFont(12, Weight::semibold, this), this),
                    lineHeight(uiFont(11, Weight::semibold, this), this));
}

double SystemTile::naturalHeight() const
{
    return G::tileTop + headerHeight() + G::tileInnerSpacing + figureHeight() + G::tileBottom;
}

void SystemTile::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // With opaque paint events nothing is drawn behind this widget, so it repaints the facet's
    // black under and around the plate itself.
    painter.fillRect(event->rect(), Qt::black);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont captionFont = uiFont(9.5, Weight::regular, this);
    const double header = headerHeight();
    painter.fillPath(continuousRoundedRect(m_tile, G::tileRadius), white(0.06));
    const QRectF inner(m_tile.left() + G::tileLeading, m_tile.top() + G::tileTop,
                       m_tile.width() - G::tileLeading - G::tileTrailing, m_tile.height() - G::tileTop - G::tileBottom);
    const double side = SymbolRegistry::boxSide(G::tileSymbolSize);
    // The symbol is centred in the header row: with a header 16 tall and a box 12 across, it
    // starts 2 below the inner top.
    SymbolRegistry::shared().paint(painter, QRectF(inner.left(), inner.top() + (header - side) / 2, side, side), m_symbol,
                                   G::tileSymbolSize, Weight::regular, m_color);
    const double captionLeft = inner.left() + side + G::tileHeaderSpacing;
    drawTextLine(painter, QRectF(captionLeft, inner.top(), inner.right() - captionLeft, header), m_caption, captionFont,
                 white(0.5));

    // The value row starts under the header and the inner spacing and runs down to the inner
    // bottom.
    const QRectF value(inner.left(), inner.top() + header + G::tileInnerSpacing, inner.width(),
                       inner.bottom() - (inner.top() + header + G::tileInnerSpacing));
    if (!m_figure) {
        drawTextLine(painter, value, SystemFigure::unmeasured, uiFont(14, Weight::semibold, this),
                     white(SystemFigure::unmeasuredOpacity), Qt::ElideNone);
    } else if (m_unit.isEmpty()) {
        drawMonoDigits(painter, value, *m_figure, uiFont(14, Weight::semibold, this), Qt::white);
    } else {
        // drawMonoDigits returns the width it drew, which puts the unit just after the figure with
        // networkValueSpacing between.
        const double width = drawMonoDigits(painter, value, *m_figure, uiFont(12, Weight::semibold, this), Qt::white);
        const double unitLeft = value.left() + width + G::networkValueSpacing;
        // The width is held at zero or more so a figure that fills the row leaves the unit an
        // empty rectangle rather than a negative one.
        drawTextLine(painter, QRectF(unitLeft, value.top(), std::max(0.0, value.right() - unitLeft), value.height()),
                     m_unit, uiFont(11, Weight::semibold, this), white(0.4), Qt::ElideNone);
    }
}
