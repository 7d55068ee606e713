#include "facets/SystemPopover.h"

#include "app/ViewHelpers.h"
#include "controllers/SystemMonitorController.h"
#include "core/NumberFormat.h"
#include "facets/CapacityLabel.h"
#include "facets/FacetGeometry.h"
#include "facets/FacetPainting.h"
#include "facets/Sparkline.h"
#include "island/RoundedShapes.h"
#include "island/ScopedClip.h"
#include "island/ScopedPainterState.h"
#include "island/SymbolRegistry.h"
#include "island/TextDrawing.h"
#include "island/TextMetrics.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace G = FacetGeometry::System;
using FacetPainting::uiFont;
using FacetPainting::lineHeight;
using Weight = Fonts::Weight;

namespace {

/// A figure the monitor only estimated is drawn at this fraction of its opacity.
constexpr double placeholderOpacity = 0.4;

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
      // A moving ring redraws its own square only: it eases for most of every second.
      m_rings{Animated<double>(scheduler, fraction(monitor.cpu()), [this] { updateRing(0); }),
              Animated<double>(scheduler, fraction(monitor.gpu()), [this] { updateRing(1); }),
              Animated<double>(scheduler, fraction(monitor.ram()), [this] { updateRing(2); })}
{
    setContentsMargins(int(G::ringOverdraw), 0, int(G::ringOverdraw), 0);
    // It lies on the card's black, and paints that black itself: a moving ring then repaints
    // its square here alone, not the card, the row and the island under it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_volumeCount = int(monitor.volumes().size());
    // Every figure redraws; the rings ease to a new value, the numbers change at once.
    connect(&monitor, &ObservableObject::changed, this, qOverload<>(&QWidget::update));
    m_cpu = monitor.cpu.subscribeLater([this](int value) { m_rings[0].set(fraction(value), G::gaugeCurve); });
    m_gpu = monitor.gpu.subscribeLater([this](int value) { m_rings[1].set(fraction(value), G::gaugeCurve); });
    m_ram = monitor.ram.subscribeLater([this](int value) { m_rings[2].set(fraction(value), G::gaugeCurve); });
    m_volumes = monitor.volumes.subscribeLater([this](const QList<VolumeInfo>& volumes) {
        if (int(volumes.size()) == m_volumeCount)
            return;
        m_volumeCount = int(volumes.size());
        heightMayHaveChanged();
    });
}

double SystemPopover::ringFraction(int index) const { return m_rings.at(size_t(index)).value(); }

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

void SystemPopover::updateRing(int index) { update(ringArea(layout(contentsRect().width()), index)); }

void SystemPopover::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::black);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF content = contentsRect();
    painter.translate(content.topLeft());
    const Layout geometry = layout(content.width());
    // Only the parts that need it: a ring's frame asks for its square alone.
    const QRectF dirty = QRectF(event->rect()).translated(-content.topLeft());
    auto needed = [&](const QRectF& area) { return dirty.intersects(area.adjusted(-1, -1, 1, 1)); };
    if (needed(geometry.header))
        paintHeader(painter, geometry.header);
    for (int i = 0; i < 3; ++i) {
        // Exactly: the ring's own frames reach down to just above its label.
        const bool label = dirty.intersects(geometry.ringLabels[size_t(i)]);
        if (label || needed(QRectF(ringArea(geometry, i)).translated(-content.topLeft())))
            paintRing(painter, i, geometry.rings[size_t(i)], geometry.ringLabels[size_t(i)], label);
    }
    if (needed(geometry.loadCard))
        paintLoadCard(painter, geometry);
    if (needed(geometry.tiles[0] | geometry.tiles[1] | geometry.tiles[2]))
        paintTiles(painter, geometry);
    QRectF volumes;
    for (const QRectF& line : geometry.volumeNameLines)
        volumes |= line;
    for (const QRectF& bar : geometry.volumeBars)
        volumes |= bar;
    if (needed(volumes))
        paintVolumes(painter, geometry);
    if (needed(geometry.legend))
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

void SystemPopover::paintRing(QPainter& painter, int index, const QRectF& frame, const QRectF& labelRect,
                              bool withLabel) const
{
    static const char* const labels[] = {"CPU", "GPU", "Memory"};
    const QColor colors[] = {m_blue, FacetPainting::purple(), FacetPainting::cyan()};
    const bool measured[] = {true, m_monitor.gpuMeasured(), true};

    // The track and the figure change once a second at most; the arc moves on every frame.
    const double ratio = painter.device()->devicePixelRatioF();
    const QRectF area = frame.adjusted(-G::ringOverdraw, -G::ringOverdraw, G::ringOverdraw, G::ringOverdraw);
    const QPointF origin(std::floor(area.left() * ratio) / ratio, std::floor(area.top() * ratio) / ratio);
    painter.drawPixmap(origin, ringFace(index, frame.translated(-origin), ratio));

    const double shown = m_rings[size_t(index)].value();
    if (shown > 0) {
        QColor arcColor = colors[index];
        if (!measured[index])
            arcColor.setAlphaF(float(placeholderOpacity));
        QPen arc(arcColor, G::ringLine);
        arc.setCapStyle(Qt::RoundCap);
        painter.setPen(arc);
        painter.setBrush(Qt::NoBrush);
        // From 12 o'clock, clockwise, on the circle inscribed in the frame: half the line lies outside.
        const int span = int(std::lround(-std::min(shown, 1.0) * 360 * 16));
        painter.drawArc(frame, 90 * 16, span);
    }

    if (withLabel)
        drawTextLine(painter, labelRect, QString::fromLatin1(labels[index]), uiFont(10.5, Weight::medium, this),
                     white(0.65), Qt::ElideNone, Qt::AlignCenter);
}

QPixmap SystemPopover::ringFace(int index, const QRectF& frame, double ratio) const
{
    const int values[] = {m_monitor.cpu(), m_monitor.gpu(), m_monitor.ram()};
    const bool measured[] = {true, m_monitor.gpuMeasured(), true};
    const QString key = QStringLiteral("%1 %2 %3 %4 %5 %6")
                            .arg(values[index])
                            .arg(measured[index])
                            .arg(ratio)
                            .arg(logicalDpiY())
                            .arg(frame.left())
                            .arg(frame.top());
    RingFace& face = m_faces[size_t(index)];
    if (face.key == key)
        return face.pixmap;

    const QSizeF size(frame.right() + G::ringOverdraw + 1, frame.bottom() + G::ringOverdraw + 1);
    QPixmap pixmap((size * ratio).toSize());
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen track(white(0.12), G::ringLine);
    track.setCapStyle(Qt::FlatCap);
    painter.setPen(track);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(frame);

    // The number and "%" on one baseline, centred in the ring.
    const QFont valueFont = uiFont(17, Weight::semibold, this);
    const QFont percentFont = uiFont(10, Weight::semibold, this);
    const QString number = QString::number(values[index]);
    const double numberWidth = monoDigitsWidth(number, valueFont, this);
    const double percentWidth = FacetPainting::textWidth(QStringLiteral("%"), percentFont, this);
    const TextMetrics valueMetrics(valueFont, this);
    const TextMetrics percentMetrics(percentFont, this);
    const double ascent = std::max(valueMetrics.ascent(), percentMetrics.ascent());
    const double descent = std::max(valueMetrics.descent(), percentMetrics.descent());
    const double baseline = frame.center().y() - (ascent + descent) / 2 + ascent;
    double x = frame.center().x() - (numberWidth + G::gaugeValueSpacing + percentWidth) / 2;
    const double opacity = measured[index] ? 1.0 : placeholderOpacity;
    drawMonoDigits(painter, QRectF(x, baseline - valueMetrics.ascent(), numberWidth + 1, valueMetrics.height()), number,
                   valueFont, white(opacity), Qt::AlignLeft | Qt::AlignTop);
    x += numberWidth + G::gaugeValueSpacing;
    drawMonoDigits(painter, QRectF(x, baseline - percentMetrics.ascent(), percentWidth + 1, percentMetrics.height()),
                   QStringLiteral("%"), percentFont, white(0.6 * opacity), Qt::AlignLeft | Qt::AlignTop);
    painter.end();
    face = RingFace{key, pixmap};
    return pixmap;
}

void SystemPopover::paintLoadCard(QPainter& painter, const Layout& layout) const
{
    painter.fillPath(continuousRoundedRect(layout.loadCard, G::loadCardRadius), white(0.06));
    drawTextLine(painter, layout.loadHeader, QStringLiteral("CPU LOAD \u00b7 LAST 24s"), uiFont(10.5, Weight::medium, this),
                 white(0.55), Qt::ElideRight);
    drawMonoDigits(painter, layout.loadHeader, QString::number(m_monitor.cpu()) + QStringLiteral("%"),
                   uiFont(11, Weight::semibold, this), m_blue, Qt::AlignRight | Qt::AlignVCenter);
    Sparkline{m_monitor.cpuHistory(), m_blue}.paint(painter, layout.sparkline);
}

void SystemPopover::paintTiles(QPainter& painter, const Layout& layout) const
{
    const QColor colors[] = {FacetPainting::orange(), FacetPainting::cyan(), FacetPainting::green()};
    const QFont captionFont = uiFont(9.5, Weight::regular, this);
    const double headerHeight = std::max(SymbolRegistry::boxSide(G::tileSymbolSize), lineHeight(captionFont, this));
    for (int i = 0; i < 3; ++i) {
        const QRectF tile = layout.tiles[size_t(i)];
        painter.fillPath(continuousRoundedRect(tile, G::tileRadius), white(0.06));
        const QRectF inner(tile.left() + G::tileLeading, tile.top() + G::tileTop,
                           tile.width() - G::tileLeading - G::tileTrailing, tile.height() - G::tileTop - G::tileBottom);
        const double side = SymbolRegistry::boxSide(G::tileSymbolSize);
        SymbolRegistry::shared().paint(painter, QRectF(inner.left(), inner.top() + (headerHeight - side) / 2, side, side),
                                       tiles[size_t(i)].symbol, G::tileSymbolSize, Weight::regular, colors[i]);
        const double captionLeft = inner.left() + side + G::tileHeaderSpacing;
        drawTextLine(painter, QRectF(captionLeft, inner.top(), inner.right() - captionLeft, headerHeight),
                     QString::fromLatin1(tiles[size_t(i)].caption), captionFont, white(0.5));

        const QRectF value(inner.left(), inner.top() + headerHeight + G::tileInnerSpacing, inner.width(),
                           inner.bottom() - (inner.top() + headerHeight + G::tileInnerSpacing));
        if (i == 0) {
            const double opacity = m_monitor.cpuTempMeasured() ? 1.0 : placeholderOpacity;
            drawMonoDigits(painter, value, QString::number(m_monitor.cpuTemp()) + QStringLiteral("\u00b0"),
                           uiFont(14, Weight::semibold, this), white(opacity));
        } else if (i == 1) {
            const double opacity = m_monitor.fanMeasured() ? 1.0 : placeholderOpacity;
            drawMonoDigits(painter, value, QString::number(m_monitor.fanL()), uiFont(14, Weight::semibold, this),
                           white(opacity));
        } else {
            const QString rate = QStringLiteral("\u2193") + NumberFormat::printfFixed(m_monitor.netDown(), 1);
            const double width = drawMonoDigits(painter, value, rate, uiFont(12, Weight::semibold, this), Qt::white);
            const double unitLeft = value.left() + width + G::networkValueSpacing;
            drawTextLine(painter, QRectF(unitLeft, value.top(), std::max(0.0, value.right() - unitLeft), value.height()),
                         QStringLiteral("M/s"), uiFont(11, Weight::semibold, this), white(0.4), Qt::ElideNone);
        }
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

void SystemPopover::paintVolumes(QPainter& painter, const Layout& layout) const
{
    const QList<VolumeInfo>& volumes = m_monitor.volumes();
    const QFont nameFont = uiFont(10.5, Weight::medium, this);
    const QFont freeFont = uiFont(10.5, Weight::regular, this);
    const double side = SymbolRegistry::boxSide(G::volumeSymbolSize);
    const qsizetype count = std::min(volumes.size(), layout.volumeNameLines.size());
    for (qsizetype i = 0; i < count; ++i) {
        const VolumeInfo& volume = volumes[i];
        const QRectF line = layout.volumeNameLines[i];
        drawMonoDigits(painter, line, freeText(volume), freeFont, white(0.5), Qt::AlignRight | Qt::AlignVCenter);

        const SymbolName drive = volume.isInternal ? "internaldrive"_symbol : "externaldrive"_symbol;
        SymbolRegistry::shared().paint(painter, QRectF(line.left(), line.center().y() - side / 2, side, side), drive,
                                       G::volumeSymbolSize, Weight::regular, white(0.6));
        drawTextLine(painter, volumeNameRect(layout, int(i)), volume.name.toUpper(), nameFont, white(0.55));

        const QRectF bar = layout.volumeBars[i];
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
