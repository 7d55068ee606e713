/*
 * Draws the Copy and Move drop targets over the expanded island and animates which one is lit.
 * `setHovered` retargets two springs, one per zone, and each paint reads their current values
 * through `litProgress`. `paintEvent` centres the expanded island's width inside the widget,
 * splits it with `zoneRects`, and calls `paintZone` for each half. The lit value drives that
 * zone's scale, fill alpha and border alpha. The widget takes no input, so hover state can only
 * come in through `setHovered`.
 */
#include "facets/DropZonesOverlay.h"

#include "facets/FacetGeometry.h"
#include "facets/FacetPainting.h"
#include "model/IslandModel.h"
#include "paint/Colors.h"
#include "paint/RoundedShapes.h"
#include "paint/ScopedPainterState.h"
#include "paint/SymbolRegistry.h"
#include "paint/TextDrawing.h"

#include <QPainter>

#include <cmath>

namespace G = FacetGeometry::DropZones;
using Weight = Fonts::Weight;

// Both springs start at 0, so neither zone is lit until the first `setHovered`.
DropZonesOverlay::DropZonesOverlay(const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent),
      m_environment(environment),
      m_copyLit(environment.scheduler, 0.0, this),
      m_moveLit(environment.scheduler, 0.0, this)
{
    // Drag events and clicks belong to the island beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAcceptDrops(false);
    setFocusPolicy(Qt::NoFocus);
}

void DropZonesOverlay::setHovered(std::optional<DropZone> zone)
{
    // Both springs are retargeted on every call, so moving from copy to move dims one zone while
    // the other brightens. Passing nullopt sends both back to 0.
    m_hovered = zone;
    // Each zone moves with its own spring, whatever change lit it.
    m_copyLit.set(zone == DropZone::copy ? 1.0 : 0.0, G::litSpring);
    m_moveLit.set(zone == DropZone::move ? 1.0 : 0.0, G::litSpring);
}

double DropZonesOverlay::litProgress(DropZone zone) const
{
    return zone == DropZone::copy ? m_copyLit.value() : m_moveLit.value();
}

double DropZonesOverlay::layoutWidth() const { return m_environment.model.metrics().expandedSize.width(); }

// Each half gets the width left after the side padding and middle gap. For width 400 and height
// 200: (400 - 20 - 20 - 12) / 2 = 174 wide and 200 - 36 - 20 = 144 tall, so copy sits at x 20 and
// move at x 206. Below 52 the width goes negative, which makes the rect empty.
std::pair<QRectF, QRectF> DropZonesOverlay::zoneRects(double width, double height)
{
    const double zoneWidth = (width - G::leading - G::trailing - G::spacing) / 2;
    const double zoneHeight = std::max(0.0, height - G::top - G::bottom);
    const QRectF copy(G::leading, G::top, zoneWidth, zoneHeight);
    const QRectF move(copy.right() + G::spacing, G::top, zoneWidth, zoneHeight);
    return {copy, move};
}

// Qt measures dashes in pen widths, so 5-point dashes at width 1.8 become about 2.78 units.
QPen DropZonesOverlay::borderPen(const QColor& color)
{
    QPen pen(color, G::borderWidth);
    // Dash lengths are in units of the pen's width.
    pen.setDashPattern({G::dash / G::borderWidth, G::gap / G::borderWidth});
    pen.setDashOffset(0);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

// Both sides are rounded to whole pixels, because the expanded size is held in fractional points.
QSize DropZonesOverlay::sizeHint() const
{
    const QSizeF expanded = m_environment.model.metrics().expandedSize;
    return {int(std::lround(expanded.width())), int(std::lround(expanded.height()))};
}

// Zones are laid out over the expanded island's width, not the widget's own. Any extra width is
// split evenly on both sides, so a 500-wide widget with a 400 layout is shifted by 50.
void DropZonesOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double width = layoutWidth();
    painter.translate((this->width() - width) / 2, 0);
    const auto [copy, move] = zoneRects(width, height());
    paintZone(painter, copy, DropZone::copy);
    paintZone(painter, move, DropZone::move);
}

void DropZonesOverlay::paintZone(QPainter& painter, const QRectF& rect, DropZone zone) const
{
    // Empty rects come from a box smaller than the padding, and those zones draw nothing.
    if (rect.isEmpty())
        return;
    const bool isCopy = zone == DropZone::copy;
    const QColor color = isCopy ? FacetPainting::green() : FacetPainting::blue();
    const double lit = litProgress(zone);
    ScopedPainterState state(painter);
    // The zone is scaled about its own centre, from 1 when dim to 1.03 when fully lit. For
    // example, lit 0.5 gives 1.015.
    const double scale = 1 + (G::litScale - 1) * lit;
    painter.translate(rect.center());
    painter.scale(scale, scale);
    painter.translate(-rect.center());

    QColor fill = color;
    // Fill alpha runs from 0.1 to 0.28 as lit goes from 0 to 1. The clamp keeps spring overshoot
    // inside Qt's 0 … 1 alpha range.
    fill.setAlphaF(float(std::clamp(0.1 + (0.28 - 0.1) * lit, 0.0, 1.0)));
    painter.fillPath(continuousRoundedRect(rect, G::radius), fill);
    // Inside the edge: the outline is inset by half the line.
    QColor border = color;
    // Border alpha runs from 0.45 to fully opaque.
    border.setAlphaF(float(std::clamp(0.45 + (1 - 0.45) * lit, 0.0, 1.0)));
    const double half = G::borderWidth / 2;
    painter.strokePath(continuousRoundedRect(rect.adjusted(half, half, -half, -half), G::radius - half),
                       borderPen(border));

    const QFont labelFont = FacetPainting::uiFont(13, Weight::semibold, this);
    const double symbolSide = SymbolRegistry::boxSide(G::symbolSize);
    const double labelHeight = FacetPainting::lineHeight(labelFont, this);
    // The symbol box, the 8-point spacing and one label line are stacked as a block and centred
    // vertically in the zone.
    const double top = rect.center().y() - (symbolSide + G::labelSpacing + labelHeight) / 2;
    SymbolRegistry::shared().paint(painter, QRectF(rect.center().x() - symbolSide / 2, top, symbolSide, symbolSide),
                                   isCopy ? "doc.on.doc"_symbol : "arrow.down.doc"_symbol, G::symbolSize,
                                   Weight::regular, color);
    drawTextLine(painter, QRectF(rect.left(), top + symbolSide + G::labelSpacing, rect.width(), labelHeight),
                 isCopy ? QStringLiteral("Copy") : QStringLiteral("Move"), labelFont, Qt::white, Qt::ElideNone,
                 Qt::AlignCenter);
}
