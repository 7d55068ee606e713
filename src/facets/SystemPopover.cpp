/*
 * Builds the System facet from three rings, a load card, three tiles and a volume list as child
 * parts, and paints only its own header and legend. computeLayout stacks everything from top to
 * bottom for a width, and layout caches the result by width, volume count and vertical DPI.
 * placeParts gives each part its widget area and its rectangle in that part's own coordinates.
 * Every monitor change runs showFigures, which feeds each part its readings. A new chip repaints
 * the header; a new volume count re-places the parts and reports that the height may have changed.
 */
#include "facets/SystemPopover.h"

#include "controllers/SystemMonitorController.h"
#include "core/NumberFormat.h"
#include "facets/FacetGeometry.h"
#include "facets/FacetPainting.h"
#include "facets/SystemLoadCard.h"
#include "facets/SystemRing.h"
#include "facets/SystemTile.h"
#include "facets/SystemVolumeList.h"
#include "paint/Colors.h"
#include "paint/TextDrawing.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace G = FacetGeometry::System;
using FacetPainting::uiFont;
using FacetPainting::lineHeight;
using Weight = Fonts::Weight;

SystemPopover::SystemPopover(SystemMonitorController& monitor, Scheduler& scheduler, const QColor& blue,
                             QWidget* parent)
    : FacetView(parent),
      m_monitor(monitor),
      m_blue(blue),
      m_chip(monitor.chip()),
      m_volumeCount(int(monitor.volumes().size()))
{
    // Side margins as wide as the ring overdraw keep rings drawn past their squares inside the
    // widget.
    setContentsMargins(int(G::ringOverdraw), 0, int(G::ringOverdraw), 0);
    // It lies on the card's black, and paints that black itself (as its parts do): a moving ring
    // then repaints its square alone, not the card, the row and the island under it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Index i picks a ring's colour, its label and, through ringReading, its figure, so these
    // arrays must keep the order CPU, GPU, memory.
    const std::array<QColor, 3> ringColors{blue, FacetPainting::purple(), FacetPainting::cyan()};
    const std::array<const char*, 3> ringLabels{"CPU", "GPU", "Memory"};
    for (size_t i = 0; i < 3; ++i)
        m_rings[i] = new SystemRing(scheduler, QString::fromLatin1(ringLabels[i]), ringColors[i], ringReading(int(i)),
                                    this);
    m_loadCard = new SystemLoadCard(blue, this);
    // The tile order must match tileFigure: temperature, fans, network.
    m_tiles = {new SystemTile("thermometer.medium"_symbol, QStringLiteral("Temp"), FacetPainting::orange(), {}, this),
               new SystemTile("fan"_symbol, QStringLiteral("Fans"), FacetPainting::cyan(), {}, this),
               new SystemTile("arrow.down"_symbol, QStringLiteral("Network"), FacetPainting::green(),
                              QStringLiteral("M/s"), this)};
    m_volumeList = new SystemVolumeList(blue, this);
    // computeLayout asks the load card, the tiles and the volume list for their heights, so every
    // part has to exist before this first placement.
    placeParts();
    showFigures();
    // Every change the monitor publishes goes to the parts, which repaint what it changes of them.
    connect(&monitor, &ObservableObject::changed, this, &SystemPopover::showFigures);
}

std::optional<int> SystemPopover::ringReading(int index) const
{
    switch (index) {
    case 0:
        return m_monitor.cpuMeasured() ? std::optional(m_monitor.cpu()) : std::nullopt;
    case 1:
        return m_monitor.gpuMeasured() ? std::optional(m_monitor.gpu()) : std::nullopt;
    // Any index past 1 reads memory.
    default:
        return m_monitor.ramMeasured() ? std::optional(m_monitor.ram()) : std::nullopt;
    }
}

std::optional<QString> SystemPopover::tileFigure(int index) const
{
    switch (index) {
    case 0:
        // A temperature of 62 becomes "62°"; any unmeasured figure is passed on as none.
        return m_monitor.cpuTempMeasured()
                   ? std::optional(QString::number(m_monitor.cpuTemp()) + QStringLiteral("\u00b0"))
                   : std::nullopt;
    case 1:
        // Only the fanL reading is shown on the fan tile.
        return m_monitor.fanMeasured() ? std::optional(QString::number(m_monitor.fanL())) : std::nullopt;
    default:
        // The received rate is formatted with one decimal place and shown after a down arrow.
        return m_monitor.netDownMeasured()
                   ? std::optional(QStringLiteral("\u2193") + NumberFormat::printfFixed(m_monitor.netDown(), 1))
                   : std::nullopt;
    }
}

void SystemPopover::showFigures()
{
    // Only the header shows the chip, so a new chip repaints only the header's area.
    if (m_monitor.chip() != m_chip) {
        m_chip = m_monitor.chip();
        update(widgetArea(currentLayout().header));
    }
    for (size_t i = 0; i < 3; ++i) {
        m_rings[i]->setReading(ringReading(int(i)));
        m_tiles[i]->setFigure(tileFigure(int(i)));
    }
    // The load card takes the same CPU reading as the first ring, and the history as the monitor
    // keeps it.
    m_loadCard->setFigures(m_monitor.cpuMeasured() ? std::optional(m_monitor.cpu()) : std::nullopt,
                           m_monitor.cpuHistory());
    const QList<VolumeInfo>& volumes = m_monitor.volumes();
    // The layout depends on the number of volumes, not on their contents. A new count is stored
    // first so that the cache key changes, then the parts are re-placed and the whole facet
    // repaints. With the same count only the list is updated.
    if (int(volumes.size()) != m_volumeCount) {
        m_volumeCount = int(volumes.size());
        placeParts();
        heightMayHaveChanged();
        update();
    }
    m_volumeList->setVolumes(volumes);
}

void SystemPopover::resizeEvent(QResizeEvent* event)
{
    FacetView::resizeEvent(event);
    // The base class handles the resize first; the parts then follow the new contents width.
    placeParts();
}

QRect SystemPopover::widgetArea(const QRectF& area) const
{
    // Grows the rectangle by a point on every side before aligning it, so antialiased edges fall
    // inside the part, then moves it from content to widget coordinates.
    return area.adjusted(-1, -1, 1, 1).translated(contentsRect().topLeft()).toAlignedRect();
}

// A content origin of (8, 0) and an area at (20, 100) give (−12, −100), which takes content point
// (12, 100) to the part's (0, 0).
QPointF SystemPopover::partOffset(const QRect& area) const { return contentsRect().topLeft() - area.topLeft(); }

void SystemPopover::placeParts()
{
    const Layout& geometry = currentLayout();
    const QPointF origin = contentsRect().topLeft();
    for (size_t i = 0; i < 3; ++i) {
        const QRectF frame = geometry.rings[i];
        const QRectF label = geometry.ringLabels[i];
        const QRect ringArea = frame.adjusted(-G::ringOverdraw, -G::ringOverdraw, G::ringOverdraw, G::ringOverdraw)
                                   .translated(origin)
                                   .toAlignedRect();
        // Each ring's widget covers its overdrawn square joined with its label, which is wider
        // than the ring by one gap.
        const QRect area = ringArea | label.translated(origin).toAlignedRect();
        m_rings[i]->place(area, frame.translated(partOffset(area)), label.translated(partOffset(area)));
        const QRect tile = widgetArea(geometry.tiles[i]);
        m_tiles[i]->place(tile, geometry.tiles[i].translated(partOffset(tile)));
    }
    const QRect card = widgetArea(geometry.loadCard);
    m_loadCard->place(card, geometry.loadCard.translated(partOffset(card)));

    // One widget covers every name line and bar; with no volumes it stays an empty rectangle.
    QRect volumes;
    for (const QRectF& line : geometry.volumeNameLines)
        volumes |= widgetArea(line);
    for (const QRectF& bar : geometry.volumeBars)
        volumes |= widgetArea(bar);
    const QPointF offset = partOffset(volumes);
    QList<QRectF> lines;
    QList<QRectF> bars;
    for (const QRectF& line : geometry.volumeNameLines)
        lines.append(line.translated(offset));
    for (const QRectF& bar : geometry.volumeBars)
        bars.append(bar.translated(offset));
    m_volumeList->place(volumes, lines, bars);
}

QString SystemPopover::headerDetail() const
{
    return m_monitor.chip() + QStringLiteral(" \u00b7 ") + QString::number(m_monitor.cores()) + QStringLiteral("-core");
}

SystemPopover::Layout SystemPopover::layout(double width) const
{
    // Asked whenever the facet is measured or placed; it changes only with the width, the
    // volumes and the screen's resolution (through the fonts' line heights).
    const std::tuple key{width, m_volumeCount, logicalDpiY()};
    // Recomputes only when the key changes; otherwise the cached layout is returned.
    if (!m_layout || m_layout->first != key)
        m_layout = std::pair{key, computeLayout(width)};
    return m_layout->second;
}

const SystemPopover::Layout& SystemPopover::currentLayout() const
{
    // Fills the cache for the current contents width and returns a reference into it. The
    // reference holds only until layout is called with another key.
    layout(contentsRect().width());
    return m_layout->second;
}

SystemPopover::Layout SystemPopover::computeLayout(double width) const
{
    Layout result;
    double y = 0;

    const double headerHeight =
        std::max(lineHeight(uiFont(14, Weight::semibold, this), this), lineHeight(uiFont(11, Weight::medium, this), this));
    result.header = QRectF(0, y, width, headerHeight);
    y += headerHeight + G::headerBottomInset + G::spacing;

    // Leading edge, middle, trailing edge: the spacers between share what the rings leave.
    const double labelHeight = lineHeight(uiFont(10.5, Weight::medium, this), this);
    // A width of 300 with rings of 80 leaves a gap of 30: rings at x 0, 110 and 220, the last one
    // ending at the right edge.
    const double gap = (width - 3 * G::ringSide) / 2;
    for (size_t i = 0; i < 3; ++i) {
        const double x = double(i) * (G::ringSide + gap);
        result.rings[i] = QRectF(x, y, G::ringSide, G::ringSide);
        // Each label spans its ring plus half a gap on each side, so neighbouring labels meet
        // without overlapping: −15 to 95, then 95 to 205.
        result.ringLabels[i] = QRectF(x - gap / 2, y + G::ringSide + G::gaugeLabelSpacing, G::ringSide + gap, labelHeight);
    }
    y += G::ringSide + G::gaugeLabelSpacing + labelHeight + G::spacing;

    const double cardHeight = m_loadCard->naturalHeight();
    result.loadCard = QRectF(0, y, width, cardHeight);
    y += cardHeight + G::spacing;

    // Three equal tiles, each as high as its own content, centred on the row.
    const double tileWidth = (width - 2 * G::tileSpacing) / 3;
    double rowHeight = 0;
    for (const SystemTile* tile : m_tiles)
        rowHeight = std::max(rowHeight, tile->naturalHeight());
    for (size_t i = 0; i < 3; ++i) {
        const double height = m_tiles[i]->naturalHeight();
        // A shorter tile is centred vertically within the row, whose height is that of the tallest
        // tile.
        result.tiles[i] = QRectF(double(i) * (tileWidth + G::tileSpacing), y + (rowHeight - height) / 2, tileWidth, height);
    }
    y += rowHeight + G::spacing + G::volumesTopInset;

    const double nameHeight = m_volumeList->nameLineHeight();
    // Each volume adds a name line, the row spacing, a bar and the volume spacing, so the last
    // volume's spacing comes before the legend.
    for (int i = 0; i < m_volumeCount; ++i) {
        result.volumeNameLines.append(QRectF(0, y, width, nameHeight));
        result.volumeBars.append(QRectF(0, y + nameHeight + G::volumeRowSpacing, width, G::barHeight));
        y += nameHeight + G::volumeRowSpacing + G::barHeight + G::volumeSpacing;
    }
    // The legend line is at least as tall as its dot.
    const double legendHeight = std::max(G::legendDot, lineHeight(uiFont(10, Weight::regular, this), this));
    result.legend = QRectF(0, y, width, legendHeight);
    y += legendHeight;
    result.height = y;
    return result;
}

double SystemPopover::contentHeight(double width) const { return layout(width).height; }

void SystemPopover::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::black);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moves to the contents origin so that the layout's content coordinates can be used as they
    // are.
    painter.translate(contentsRect().topLeft());
    // The header and the legend; the parts paint themselves.
    const Layout& geometry = currentLayout();
    paintHeader(painter, geometry.header);
    paintLegend(painter, geometry.legend);
}

void SystemPopover::paintHeader(QPainter& painter, const QRectF& rect) const
{
    const QFont title = uiFont(14, Weight::semibold, this);
    const QString titleText = QStringLiteral("System");
    drawTextLine(painter, rect, titleText, title, Qt::white, Qt::ElideNone);
    const double titleWidth = FacetPainting::textWidth(titleText, title, this);
    // The detail starts one spacing after the title's measured width, is right-aligned, and is
    // elided when the chip name is long.
    const double detailLeft = rect.left() + titleWidth + FacetGeometry::defaultSpacing;
    drawTextLine(painter, QRectF(detailLeft, rect.top(), rect.right() - detailLeft, rect.height()), headerDetail(),
                 uiFont(11, Weight::medium, this), white(0.45), Qt::ElideRight, Qt::AlignRight | Qt::AlignVCenter);
}

void SystemPopover::paintLegend(QPainter& painter, const QRectF& rect) const
{
    const QFont labelFont = uiFont(10, Weight::regular, this);
    double x = rect.left();
    // Each entry is a dot, a small gap, its label, then a larger gap before the next entry.
    const std::pair<QColor, QString> items[] = {{m_blue, QStringLiteral("Used")}, {white(0.22), QStringLiteral("Free")}};
    for (const auto& [color, label] : items) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QRectF(x, rect.center().y() - G::legendDot / 2, G::legendDot, G::legendDot));
        x += G::legendDot + G::legendItemSpacing;
        const double width = FacetPainting::textWidth(label, labelFont, this);
        drawTextLine(painter, QRectF(x, rect.top(), width + 1, rect.height()), label, labelFont, white(0.5),
                     Qt::ElideNone);
        x += width + G::legendSpacing;
    }
}
