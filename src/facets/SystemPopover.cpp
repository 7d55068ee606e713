#include "facets/SystemPopover.h"

#include "controllers/SystemMonitorController.h"
#include "core/NumberFormat.h"
#include "facets/CapacityLabel.h"
#include "facets/FacetGeometry.h"
#include "facets/FacetPainting.h"
#include "facets/Sparkline.h"
#include "facets/SystemPart.h"
#include "paint/Colors.h"
#include "paint/RoundedShapes.h"
#include "paint/ScopedClip.h"
#include "paint/ScopedPainterState.h"
#include "paint/SymbolRegistry.h"
#include "paint/TextDrawing.h"
#include "paint/TextMetrics.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QTransform>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace G = FacetGeometry::System;
using FacetPainting::uiFont;
using FacetPainting::lineHeight;
using Weight = Fonts::Weight;

namespace {

/// What a figure the monitor did not measure reads.
const QString unmeasured = QStringLiteral("\u2014");
constexpr double unmeasuredOpacity = 0.45;

double fraction(int percent) { return std::clamp(percent, 0, 100) / 100.0; }

struct Tile {
    SymbolName symbol;
    const char* caption;
};
const std::array<Tile, 3> tiles{{
    {"thermometer.medium"_symbol, "Temp"},
    {"fan"_symbol, "Fans"},
    {"arrow.down"_symbol, "Network"},
}};

} // namespace

SystemPopover::SystemPopover(SystemMonitorController& monitor, Scheduler& scheduler, const QColor& blue,
                             QWidget* parent)
    : FacetView(parent),
      m_monitor(monitor),
      m_blue(blue),
      m_ringColors{blue, FacetPainting::purple(), FacetPainting::cyan()},
      // A moving ring redraws only what its arc changes: it eases for most of every second.
      m_rings{Animated<double>(scheduler, ringTarget(0), [this] { updateRing(0); }),
              Animated<double>(scheduler, ringTarget(1), [this] { updateRing(1); }),
              Animated<double>(scheduler, ringTarget(2), [this] { updateRing(2); })},
      m_arcs{arcFor(ringTarget(0)), arcFor(ringTarget(1)), arcFor(ringTarget(2))},
      m_shown(figures())
{
    setContentsMargins(int(G::ringOverdraw), 0, int(G::ringOverdraw), 0);
    // It lies on the card's black, and paints that black itself (as its parts do): a moving ring
    // then repaints its square alone, not the card, the row and the island under it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_volumeCount = int(monitor.volumes().size());
    makeParts();
    // A sample redraws the parts whose figures changed; the rings ease to a new value, the
    // numbers change at once. A value that lands at once (animations off) is drawn at once. A
    // figure that is no reading empties its ring at once: no arc passes for one on its way.
    connect(&monitor, &ObservableObject::changed, this, &SystemPopover::figuresChanged);
    auto ease = [this](int index) {
        Animated<double>& ring = m_rings[size_t(index)];
        if (isRingMeasured(index))
            ring.set(ringTarget(index), G::gaugeCurve);
        else
            ring.jump(0);
        updateRing(index);
    };
    m_cpu = monitor.cpu.subscribeLater([ease](int) { ease(0); });
    m_gpu = monitor.gpu.subscribeLater([ease](int) { ease(1); });
    m_ram = monitor.ram.subscribeLater([ease](int) { ease(2); });
    m_volumes = monitor.volumes.subscribeLater([this](const QList<VolumeInfo>& volumes) {
        if (int(volumes.size()) == m_volumeCount)
            return;
        m_volumeCount = int(volumes.size());
        placeParts();
        heightMayHaveChanged();
        update();
    });
}

namespace {

/// Whether any rectangle of `region` meets `area`, exactly.
bool meets(const QRegion& region, const QRectF& area)
{
    return std::any_of(region.begin(), region.end(), [&](const QRect& rect) { return QRectF(rect).intersects(area); });
}

} // namespace

void SystemPopover::makeParts()
{
    for (int i = 0; i < 3; ++i) {
        m_ringParts[size_t(i)] = new SystemPart(
            [this, i](QPainter& painter, const QRegion& dirty) {
                const Layout& geometry = currentLayout();
                // Exactly: the ring's own frames reach down to just above its label.
                paintRing(painter, i, geometry, dirty, meets(dirty, geometry.ringLabels[size_t(i)]));
            },
            this);
    }
    m_loadPart = new SystemPart([this](QPainter& painter, const QRegion&) { paintLoadCard(painter, currentLayout()); },
                                this);
    for (int i = 0; i < 3; ++i) {
        m_tileParts[size_t(i)] = new SystemPart(
            [this, i](QPainter& painter, const QRegion&) { paintTile(painter, currentLayout(), i); }, this);
    }
    m_volumesPart = new SystemPart(
        [this](QPainter& painter, const QRegion& dirty) { paintVolumes(painter, currentLayout(), dirty); }, this);
    placeParts();
}

void SystemPopover::resizeEvent(QResizeEvent* event)
{
    FacetView::resizeEvent(event);
    placeParts();
}

void SystemPopover::placeParts()
{
    const Layout& geometry = currentLayout();
    const QPointF origin = contentsRect().topLeft();
    for (int i = 0; i < 3; ++i) {
        const QRect label = QRectF(geometry.ringLabels[size_t(i)]).translated(origin).toAlignedRect();
        m_ringParts[size_t(i)]->place(ringArea(geometry, i) | label, origin);
        m_tileParts[size_t(i)]->place(widgetArea(geometry.tiles[size_t(i)]), origin);
    }
    m_loadPart->place(widgetArea(geometry.loadCard), origin);
    QRect volumes;
    for (const QRectF& line : geometry.volumeNameLines)
        volumes |= widgetArea(line);
    for (const QRectF& bar : geometry.volumeBars)
        volumes |= widgetArea(bar);
    m_volumesPart->place(volumes, origin);
}

double SystemPopover::ringFraction(int index) const { return m_rings.at(size_t(index)).value(); }

int SystemPopover::ringValue(int index) const
{
    const int values[] = {m_monitor.cpu(), m_monitor.gpu(), m_monitor.ram()};
    return values[index];
}

bool SystemPopover::isRingMeasured(int index) const
{
    const bool measured[] = {m_monitor.cpuMeasured(), m_monitor.gpuMeasured(), m_monitor.ramMeasured()};
    return measured[index];
}

double SystemPopover::ringTarget(int index) const { return isRingMeasured(index) ? fraction(ringValue(index)) : 0; }

QString SystemPopover::ringText(int index) const
{
    return isRingMeasured(index) ? QString::number(ringValue(index)) : unmeasured;
}

QString SystemPopover::loadText() const
{
    return m_monitor.cpuMeasured() ? QString::number(m_monitor.cpu()) + QStringLiteral("%") : unmeasured;
}

QString SystemPopover::tileText(int index) const
{
    switch (index) {
    case 0:
        return m_monitor.cpuTempMeasured() ? QString::number(m_monitor.cpuTemp()) + QStringLiteral("\u00b0") : unmeasured;
    case 1:
        return m_monitor.fanMeasured() ? QString::number(m_monitor.fanL()) : unmeasured;
    default:
        return m_monitor.netDownMeasured()
                   ? QStringLiteral("\u2193") + NumberFormat::printfFixed(m_monitor.netDown(), 1)
                   : unmeasured;
    }
}

double SystemPopover::usedFraction(const VolumeInfo& volume)
{
    if (!std::isfinite(volume.totalGB) || !std::isfinite(volume.freeGB) || volume.totalGB <= 0)
        return 0;
    return std::clamp((volume.totalGB - volume.freeGB) / volume.totalGB, 0.0, 1.0);
}

QString SystemPopover::freeText(const VolumeInfo& volume)
{
    return wholeGigabytes(volume.freeGB) + QStringLiteral(" GB free of ") + capacityLabel(volume.totalGB);
}

QString SystemPopover::headerDetail() const
{
    return m_monitor.chip() + QStringLiteral(" \u00b7 ") + QString::number(m_monitor.cores()) + QStringLiteral("-core");
}

double SystemPopover::tileHeight(int index) const
{
    const double header = std::max(SymbolRegistry::boxSide(G::tileSymbolSize),
                                    lineHeight(uiFont(9.5, Weight::regular, this), this));
    const double value = index == 2 ? std::max(lineHeight(uiFont(12, Weight::semibold, this), this),
                                               lineHeight(uiFont(11, Weight::semibold, this), this))
                                    : lineHeight(uiFont(14, Weight::semibold, this), this);
    return G::tileTop + header + G::tileInnerSpacing + value + G::tileBottom;
}

double SystemPopover::volumeNameHeight() const
{
    return std::max({SymbolRegistry::boxSide(G::volumeSymbolSize), lineHeight(uiFont(10.5, Weight::medium, this), this),
                     lineHeight(uiFont(10.5, Weight::regular, this), this)});
}

SystemPopover::Layout SystemPopover::layout(double width) const
{
    // Asked on every frame of a moving ring; it changes only with the width, the volumes and
    // the screen's resolution (through the fonts' line heights).
    const std::tuple key{width, m_volumeCount, logicalDpiY()};
    if (!m_layout || m_layout->first != key)
        m_layout = std::pair{key, computeLayout(width)};
    return m_layout->second;
}

const SystemPopover::Layout& SystemPopover::currentLayout() const
{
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
    const double gap = (width - 3 * G::ringSide) / 2;
    for (int i = 0; i < 3; ++i) {
        const double x = i * (G::ringSide + gap);
        result.rings[size_t(i)] = QRectF(x, y, G::ringSide, G::ringSide);
        result.ringLabels[size_t(i)] =
            QRectF(x - gap / 2, y + G::ringSide + G::gaugeLabelSpacing, G::ringSide + gap, labelHeight);
    }
    y += G::ringSide + G::gaugeLabelSpacing + labelHeight + G::spacing;

    const double loadHeaderHeight =
        std::max(lineHeight(uiFont(10.5, Weight::medium, this), this), lineHeight(uiFont(11, Weight::semibold, this), this));
    const double cardHeight = G::loadCardTop + loadHeaderHeight + G::loadCardSpacing + G::sparklineHeight + G::loadCardBottom;
    result.loadCard = QRectF(0, y, width, cardHeight);
    result.loadHeader = QRectF(G::loadCardLeading, y + G::loadCardTop,
                               width - G::loadCardLeading - G::loadCardTrailing, loadHeaderHeight);
    result.sparkline = QRectF(result.loadHeader.left(), result.loadHeader.bottom() + G::loadCardSpacing,
                              result.loadHeader.width(), G::sparklineHeight);
    y += cardHeight + G::spacing;

    // Three equal tiles, each as high as its own content, centred on the row.
    const double tileWidth = (width - 2 * G::tileSpacing) / 3;
    double rowHeight = 0;
    for (int i = 0; i < 3; ++i)
        rowHeight = std::max(rowHeight, tileHeight(i));
    for (int i = 0; i < 3; ++i) {
        const double height = tileHeight(i);
        result.tiles[size_t(i)] =
            QRectF(i * (tileWidth + G::tileSpacing), y + (rowHeight - height) / 2, tileWidth, height);
    }
    y += rowHeight + G::spacing + G::volumesTopInset;

    const double nameHeight = volumeNameHeight();
    for (int i = 0; i < m_volumeCount; ++i) {
        result.volumeNameLines.append(QRectF(0, y, width, nameHeight));
        result.volumeBars.append(QRectF(0, y + nameHeight + G::volumeRowSpacing, width, G::barHeight));
        y += nameHeight + G::volumeRowSpacing + G::barHeight + G::volumeSpacing;
    }
    const double legendHeight = std::max(G::legendDot, lineHeight(uiFont(10, Weight::regular, this), this));
    result.legend = QRectF(0, y, width, legendHeight);
    y += legendHeight;
    result.height = y;
    return result;
}

double SystemPopover::contentHeight(double width) const { return layout(width).height; }

QRect SystemPopover::ringArea(const Layout& layout, int index) const
{
    const QRectF ring = layout.rings[size_t(index)].adjusted(-G::ringOverdraw, -G::ringOverdraw, G::ringOverdraw,
                                                             G::ringOverdraw);
    return ring.translated(contentsRect().topLeft()).toAlignedRect();
}

SystemPopover::Arc SystemPopover::arcFor(double fraction)
{
    // From 12 o'clock, clockwise.
    return {int(std::lround(-std::min(fraction, 1.0) * 360 * 16)), fraction > 0};
}

QRect SystemPopover::arcChange(const Layout& layout, int index, const Arc& from, const Arc& to) const
{
    if (from == to)
        return {};
    // In degrees clockwise from 12 o'clock. The arc is drawn as a curve for each quarter turn;
    // a quarter that ends inside the arc is a different curve from the whole quarter, so the
    // pixels can differ from the start of the quarter where the shorter arc ends on.
    const double shorter = -std::max(from.drawn ? from.span : 0, to.drawn ? to.span : 0) / 16.0;
    const double longer = -std::min(from.drawn ? from.span : 0, to.drawn ? to.span : 0) / 16.0;
    const double start = 90 * std::floor(shorter / 90);
    const QRectF frame = layout.rings[size_t(index)];
    const double radius = frame.width() / 2;
    auto point = [&](double degrees) {
        const double radians = qDegreesToRadians(degrees);
        return QPointF(frame.center().x() + radius * std::sin(radians), frame.center().y() - radius * std::cos(radians));
    };
    QRectF swept(point(start), point(longer));
    swept = swept.normalized();
    for (double quarter = start + 90; quarter < longer; quarter += 90)
        swept |= QRectF(point(quarter), QSizeF(0, 0));
    // Half the line and its round cap on either side, and the antialiased edge beyond.
    const double reach = G::ringLine / 2 + 1.5;
    const QRect area = swept.adjusted(-reach, -reach, reach, reach).translated(contentsRect().topLeft()).toAlignedRect();
    return area & ringArea(layout, index);
}

void SystemPopover::updateRing(int index)
{
    const Arc arc = arcFor(m_rings[size_t(index)].value());
    Arc& shown = m_arcs[size_t(index)];
    if (arc == shown)
        return; // the same pixels: most of an ease-out's tail
    m_ringParts[size_t(index)]->updateArea(arcChange(currentLayout(), index, shown, arc));
    shown = arc;
}

bool SystemPopover::sameLine(const VolumeInfo& a, const VolumeInfo& b)
{
    return a.name == b.name && a.isInternal == b.isInternal && freeText(a) == freeText(b);
}

SystemPopover::Figures SystemPopover::figures() const
{
    return {m_monitor.chip(),
            {ringText(0), ringText(1), ringText(2)},
            loadText(),
            m_monitor.cpuHistory(),
            {tileText(0), tileText(1), tileText(2)},
            m_monitor.volumes()};
}

QRect SystemPopover::widgetArea(const QRectF& area) const
{
    // The same slack the painting allows around each part.
    return area.adjusted(-1, -1, 1, 1).translated(contentsRect().topLeft()).toAlignedRect();
}

void SystemPopover::figuresChanged()
{
    const Figures now = figures();
    const Figures before = std::exchange(m_shown, now);
    const Layout& geometry = currentLayout();
    if (now.chip != before.chip)
        update(widgetArea(geometry.header));
    for (size_t i = 0; i < 3; ++i) {
        // The figure in the ring; its arc moves on its own frames.
        if (now.rings[i] != before.rings[i])
            m_ringParts[i]->updateArea(ringArea(geometry, int(i)));
        if (now.tiles[i] != before.tiles[i])
            m_tileParts[i]->update();
    }
    if (now.load != before.load || now.history != before.history)
        m_loadPart->update();
    // Free space changes with every write: a bar is redrawn for it, its line of text only when
    // the text changes.
    const qsizetype lines = geometry.volumeNameLines.size();
    for (qsizetype i = 0; i < lines; ++i) {
        const bool wasShown = i < before.volumes.size();
        const bool isShown = i < now.volumes.size();
        if (wasShown != isShown || (isShown && !sameLine(before.volumes[i], now.volumes[i])))
            m_volumesPart->updateArea(widgetArea(geometry.volumeNameLines[i]));
        if (wasShown != isShown || (isShown && !(usedFraction(before.volumes[i]) == usedFraction(now.volumes[i]))))
            m_volumesPart->updateArea(widgetArea(geometry.volumeBars[i]));
    }
}

void SystemPopover::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::black);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF content = contentsRect();
    painter.translate(content.topLeft());
    // The header and the legend; the other parts paint themselves.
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
    const double detailLeft = rect.left() + titleWidth + FacetGeometry::defaultSpacing;
    drawTextLine(painter, QRectF(detailLeft, rect.top(), rect.right() - detailLeft, rect.height()), headerDetail(),
                 uiFont(11, Weight::medium, this), white(0.45), Qt::ElideRight, Qt::AlignRight | Qt::AlignVCenter);
}

void SystemPopover::paintRing(QPainter& painter, int index, const Layout& layout, const QRegion& dirty,
                              bool withLabel) const
{
    static const char* const labels[] = {"CPU", "GPU", "Memory"};
    const QRectF frame = layout.rings[size_t(index)];
    const double ratio = painter.device()->devicePixelRatioF();
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxScale) {
        paintRingFigure(painter, index, frame, ratio);
    } else {
        // Only the part the repaint reaches, on a picture of its own: the rasteriser works over
        // the whole device it draws on, and a moving ring's frame asks for a sliver of its square.
        // The picture keeps the device's pixel grid, so its pixels are the ones drawn in place.
        const QRectF area = frame.adjusted(-G::ringOverdraw, -G::ringOverdraw, G::ringOverdraw, G::ringOverdraw);
        const QRectF part = QRectF((dirty & area.toAlignedRect()).boundingRect()) & area;
        const QRect pixels = device.mapRect(part).toAlignedRect();
        if (!pixels.isEmpty()) {
            QImage picture(pixels.size(), QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::black);
            QPainter picturePainter(&picture);
            picturePainter.setRenderHint(QPainter::Antialiasing);
            picturePainter.setTransform(device * QTransform::fromTranslate(-pixels.x(), -pixels.y()));
            paintRingFigure(picturePainter, index, frame, ratio);
            picturePainter.end();
            painter.drawImage(device.inverted().mapRect(QRectF(pixels)), picture, QRectF(picture.rect()));
        }
    }

    if (withLabel)
        drawTextLine(painter, layout.ringLabels[size_t(index)], QString::fromLatin1(labels[index]),
                     uiFont(10.5, Weight::medium, this), white(0.65), Qt::ElideNone, Qt::AlignCenter);
}

void SystemPopover::paintRingFigure(QPainter& painter, int index, const QRectF& frame, double ratio) const
{
    // The track and the figure change once a second at most; the arc moves on every frame.
    const QRectF area = frame.adjusted(-G::ringOverdraw, -G::ringOverdraw, G::ringOverdraw, G::ringOverdraw);
    const QPointF origin(std::floor(area.left() * ratio) / ratio, std::floor(area.top() * ratio) / ratio);
    painter.drawPixmap(origin, ringFace(index, frame.translated(-origin), ratio));

    const Arc& arc = m_arcs[size_t(index)];
    if (!arc.drawn)
        return;
    QPen pen(m_ringColors[size_t(index)], G::ringLine);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // On the circle inscribed in the frame: half the line lies outside.
    painter.drawArc(frame, 90 * 16, arc.span);
}

QPixmap SystemPopover::ringFace(int index, const QRectF& frame, double ratio) const
{
    const FaceKey key{ringText(index), ratio, logicalDpiY(), frame.topLeft()};
    RingFace& face = m_faces[size_t(index)];
    if (face.key == key)
        return face.pixmap;

    // The figure is drawn over a copy of the track, which stays as long as the place and the ratio.
    const std::pair trackKey{ratio, frame.topLeft()};
    if (face.trackKey != trackKey) {
        const QSizeF size(frame.right() + G::ringOverdraw + 1, frame.bottom() + G::ringOverdraw + 1);
        QPixmap track((size * ratio).toSize());
        track.setDevicePixelRatio(ratio);
        track.fill(Qt::transparent);
        QPainter painter(&track);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(white(0.12), G::ringLine);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(frame);
        painter.end();
        face.trackKey = trackKey;
        face.track = track;
    }
    QPixmap pixmap = face.track.copy();
    pixmap.setDevicePixelRatio(ratio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paintRingCentre(painter, index, frame);
    painter.end();
    face.key = key;
    face.pixmap = pixmap;
    return pixmap;
}

void SystemPopover::paintRingCentre(QPainter& painter, int index, const QRectF& frame) const
{
    const QFont valueFont = uiFont(17, Weight::semibold, this);
    const QString number = ringText(index);
    if (!isRingMeasured(index)) {
        drawTextLine(painter, frame, number, valueFont, white(unmeasuredOpacity), Qt::ElideNone, Qt::AlignCenter);
        return;
    }
    // The number and "%" on one baseline, centred in the ring.
    const QFont percentFont = uiFont(10, Weight::semibold, this);
    const double numberWidth = monoDigitsWidth(number, valueFont, this);
    const double percentWidth = FacetPainting::textWidth(QStringLiteral("%"), percentFont, this);
    const TextMetrics valueMetrics(valueFont, this);
    const TextMetrics percentMetrics(percentFont, this);
    const double ascent = std::max(valueMetrics.ascent(), percentMetrics.ascent());
    const double descent = std::max(valueMetrics.descent(), percentMetrics.descent());
    const double baseline = frame.center().y() - (ascent + descent) / 2 + ascent;
    double x = frame.center().x() - (numberWidth + G::gaugeValueSpacing + percentWidth) / 2;
    drawMonoDigits(painter, QRectF(x, baseline - valueMetrics.ascent(), numberWidth + 1, valueMetrics.height()), number,
                   valueFont, Qt::white, Qt::AlignLeft | Qt::AlignTop);
    x += numberWidth + G::gaugeValueSpacing;
    drawMonoDigits(painter, QRectF(x, baseline - percentMetrics.ascent(), percentWidth + 1, percentMetrics.height()),
                   QStringLiteral("%"), percentFont, white(0.6), Qt::AlignLeft | Qt::AlignTop);
}

void SystemPopover::paintLoadCard(QPainter& painter, const Layout& layout) const
{
    painter.fillPath(continuousRoundedRect(layout.loadCard, G::loadCardRadius), white(0.06));
    drawTextLine(painter, layout.loadHeader, QStringLiteral("CPU LOAD \u00b7 LAST 24s"), uiFont(10.5, Weight::medium, this),
                 white(0.55), Qt::ElideRight);
    drawMonoDigits(painter, layout.loadHeader, loadText(), uiFont(11, Weight::semibold, this),
                   m_monitor.cpuMeasured() ? m_blue : white(unmeasuredOpacity), Qt::AlignRight | Qt::AlignVCenter);
    Sparkline{m_monitor.cpuHistory(), m_blue}.paint(painter, layout.sparkline);
}

void SystemPopover::paintTile(QPainter& painter, const Layout& layout, int index) const
{
    const QColor colors[] = {FacetPainting::orange(), FacetPainting::cyan(), FacetPainting::green()};
    const QFont captionFont = uiFont(9.5, Weight::regular, this);
    const double headerHeight = std::max(SymbolRegistry::boxSide(G::tileSymbolSize), lineHeight(captionFont, this));
    const QRectF tile = layout.tiles[size_t(index)];
    painter.fillPath(continuousRoundedRect(tile, G::tileRadius), white(0.06));
    const QRectF inner(tile.left() + G::tileLeading, tile.top() + G::tileTop,
                       tile.width() - G::tileLeading - G::tileTrailing, tile.height() - G::tileTop - G::tileBottom);
    const double side = SymbolRegistry::boxSide(G::tileSymbolSize);
    SymbolRegistry::shared().paint(painter, QRectF(inner.left(), inner.top() + (headerHeight - side) / 2, side, side),
                                   tiles[size_t(index)].symbol, G::tileSymbolSize, Weight::regular, colors[index]);
    const double captionLeft = inner.left() + side + G::tileHeaderSpacing;
    drawTextLine(painter, QRectF(captionLeft, inner.top(), inner.right() - captionLeft, headerHeight),
                 QString::fromLatin1(tiles[size_t(index)].caption), captionFont, white(0.5));

    const QRectF value(inner.left(), inner.top() + headerHeight + G::tileInnerSpacing, inner.width(),
                       inner.bottom() - (inner.top() + headerHeight + G::tileInnerSpacing));
    const QString text = tileText(index);
    if (text == unmeasured) {
        drawTextLine(painter, value, text, uiFont(14, Weight::semibold, this), white(unmeasuredOpacity),
                     Qt::ElideNone);
    } else if (index < 2) {
        drawMonoDigits(painter, value, text, uiFont(14, Weight::semibold, this), Qt::white);
    } else {
        const double width = drawMonoDigits(painter, value, text, uiFont(12, Weight::semibold, this), Qt::white);
        const double unitLeft = value.left() + width + G::networkValueSpacing;
        drawTextLine(painter, QRectF(unitLeft, value.top(), std::max(0.0, value.right() - unitLeft), value.height()),
                     QStringLiteral("M/s"), uiFont(11, Weight::semibold, this), white(0.4), Qt::ElideNone);
    }
}

QRectF SystemPopover::volumeNameRect(const Layout& layout, int index) const
{
    const QList<VolumeInfo>& volumes = m_monitor.volumes();
    if (index < 0 || index >= volumes.size() || index >= layout.volumeNameLines.size())
        return {};
    const QRectF line = layout.volumeNameLines[index];
    const double freeWidth = monoDigitsWidth(freeText(volumes[index]), uiFont(10.5, Weight::regular, this), this);
    const double left = line.left() + SymbolRegistry::boxSide(G::volumeSymbolSize) + G::volumeNameSpacing;
    const double right = line.right() - freeWidth - G::volumeMinimumGap;
    return {left, line.top(), std::max(0.0, right - left), line.height()};
}

QString SystemPopover::shownVolumeName(const Layout& layout, int index) const
{
    const QList<VolumeInfo>& volumes = m_monitor.volumes();
    if (index < 0 || index >= volumes.size())
        return {};
    return elidedLine(volumes[index].name.toUpper(), uiFont(10.5, Weight::medium, this),
                      volumeNameRect(layout, index).width(), Qt::ElideRight, this);
}

void SystemPopover::paintVolumes(QPainter& painter, const Layout& layout, const QRegion& dirty) const
{
    const QList<VolumeInfo>& volumes = m_monitor.volumes();
    const QFont nameFont = uiFont(10.5, Weight::medium, this);
    const QFont freeFont = uiFont(10.5, Weight::regular, this);
    const double side = SymbolRegistry::boxSide(G::volumeSymbolSize);
    const qsizetype count = std::min(volumes.size(), layout.volumeNameLines.size());
    for (qsizetype i = 0; i < count; ++i) {
        const VolumeInfo& volume = volumes[i];
        const QRectF line = layout.volumeNameLines[i];
        if (meets(dirty, line.adjusted(-1, -1, 1, 1))) {
            drawMonoDigits(painter, line, freeText(volume), freeFont, white(0.5), Qt::AlignRight | Qt::AlignVCenter);
            const SymbolName drive = volume.isInternal ? "internaldrive"_symbol : "externaldrive"_symbol;
            SymbolRegistry::shared().paint(painter, QRectF(line.left(), line.center().y() - side / 2, side, side),
                                           drive, G::volumeSymbolSize, Weight::regular, white(0.6));
            drawTextLine(painter, volumeNameRect(layout, int(i)), volume.name.toUpper(), nameFont, white(0.55));
        }

        const QRectF bar = layout.volumeBars[i];
        if (!meets(dirty, bar.adjusted(-1, -1, 1, 1)))
            continue;
        const QPainterPath track = capsule(bar);
        painter.fillPath(track, white(0.12));
        const double used = usedFraction(volume);
        if (used > 0) {
            ScopedClip clip(painter, track);
            const QRectF fill(bar.left(), bar.top(), bar.width() * used, bar.height());
            QLinearGradient gradient(fill.topLeft(), fill.topRight());
            gradient.setColorAt(0, m_blue);
            gradient.setColorAt(1, FacetPainting::indigo());
            painter.fillPath(capsule(fill), gradient);
        }
    }
}

void SystemPopover::paintLegend(QPainter& painter, const QRectF& rect) const
{
    const QFont labelFont = uiFont(10, Weight::regular, this);
    double x = rect.left();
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
