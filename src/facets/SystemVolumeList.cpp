/*
 * Lists the mounted volumes as one name line and one capacity bar each, at the rectangles the
 * facet hands over through place. setVolumes compares the old and new volume in each slot and
 * repaints only the lines and bars whose shown text or used fraction changed; paintEvent in turn
 * paints only the lines and bars the repaint region meets, with the same one-point slack on both
 * sides. Only as many volumes are painted as there are name lines, so extra volumes are kept but
 * stay unseen until place hands over more lines.
 */
#include "facets/SystemVolumeList.h"

#include "facets/CapacityLabel.h"
#include "facets/FacetGeometry.h"
#include "facets/FacetPainting.h"
#include "paint/Colors.h"
#include "paint/RoundedShapes.h"
#include "paint/ScopedClip.h"
#include "paint/SymbolRegistry.h"
#include "paint/TextDrawing.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace G = FacetGeometry::System;
using FacetPainting::lineHeight;
using FacetPainting::uiFont;
using Weight = Fonts::Weight;

namespace {

/// Whether any rectangle of `region` meets `area`, exactly.
bool meets(const QRegion& region, const QRectF& area)
{
    // Each rectangle of the region is tested on its own rather than the region's bounding box, so
    // repainting two distant lines does not also repaint the ones between.
    return std::any_of(region.begin(), region.end(), [&](const QRect& rect) { return QRectF(rect).intersects(area); });
}

/// `area` with the slack the painting allows around a line or a bar.
QRectF withSlack(const QRectF& area) { return area.adjusted(-1, -1, 1, 1); }

} // namespace

SystemVolumeList::SystemVolumeList(QColor blue, QWidget* parent) : QWidget(parent), m_blue(std::move(blue))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The facet is read-only: the pointer goes on to what holds it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

double SystemVolumeList::usedFraction(const VolumeInfo& volume)
{
    // A total of zero, below zero or not finite, or a free size that is not finite, reads as an
    // empty bar instead of dividing by it.
    if (!std::isfinite(volume.totalGB) || !std::isfinite(volume.freeGB) || volume.totalGB <= 0)
        return 0;
    // Free space above the total or below zero is clamped into the bar: a total of 500 with 125
    // free gives 0.75, with 600 free gives 0.
    return std::clamp((volume.totalGB - volume.freeGB) / volume.totalGB, 0.0, 1.0);
}

QString SystemVolumeList::freeText(const VolumeInfo& volume)
{
    return wholeGigabytes(volume.freeGB) + QStringLiteral(" GB free of ") + capacityLabel(volume.totalGB);
}

bool SystemVolumeList::sameLine(const VolumeInfo& a, const VolumeInfo& b)
{
    // Sizes that differ below the rounding of the free text give the same line and so do not
    // repaint it.
    return a.name == b.name && a.isInternal == b.isInternal && freeText(a) == freeText(b);
}

// The slack is clipped to the widget so a line or bar at its edge asks for nothing outside it.
void SystemVolumeList::updateAround(const QRectF& area) { update(withSlack(area).toAlignedRect() & rect()); }

void SystemVolumeList::setVolumes(const QList<VolumeInfo>& volumes)
{
    // The old list is kept for the comparison while m_volumes already holds the new one for the
    // paint that follows.
    const QList<VolumeInfo> before = std::exchange(m_volumes, volumes);
    // The loop runs over the layout's slots, not the volumes: a volume without a line is never
    // painted and needs no repaint.
    for (qsizetype i = 0; i < m_nameLines.size(); ++i) {
        const bool wasShown = i < before.size();
        const bool isShown = i < volumes.size();
        // A slot that gains or loses its volume repaints both its line and its bar.
        if (wasShown != isShown || (isShown && !sameLine(before[i], volumes[i])))
            updateAround(m_nameLines[i]);
        if (wasShown != isShown || (isShown && !(usedFraction(before[i]) == usedFraction(volumes[i]))))
            updateAround(m_bars[i]);
    }
}

void SystemVolumeList::place(const QRect& area, const QList<QRectF>& nameLines, const QList<QRectF>& bars)
{
    // A new layout repaints the whole widget, since any line or bar may now lie elsewhere in it.
    if (nameLines != m_nameLines || bars != m_bars)
        update();
    m_nameLines = nameLines;
    m_bars = bars;
    setGeometry(area);
}

double SystemVolumeList::nameLineHeight() const
{
    // The name line is as tall as the tallest of the drive symbol, the medium name font and the
    // regular free-text font.
    return std::max({SymbolRegistry::boxSide(G::volumeSymbolSize), lineHeight(uiFont(10.5, Weight::medium, this), this),
                     lineHeight(uiFont(10.5, Weight::regular, this), this)});
}

QRectF SystemVolumeList::nameRect(int index) const
{
    if (index < 0 || index >= m_volumes.size() || index >= m_nameLines.size())
        return {};
    const QRectF line = m_nameLines[index];
    const double freeWidth = monoDigitsWidth(freeText(m_volumes[index]), uiFont(10.5, Weight::regular, this), this);
    const double left = line.left() + SymbolRegistry::boxSide(G::volumeSymbolSize) + G::volumeNameSpacing;
    // The name ends a minimum gap before the right-aligned free text: a line from 0 to 300 with a
    // box of 14, spacing 6, free text 120 wide and a gap of 8 gives a name from 20 to 172, 152
    // wide; when the free text leaves no room the width is zero.
    const double right = line.right() - freeWidth - G::volumeMinimumGap;
    return {left, line.top(), std::max(0.0, right - left), line.height()};
}

QString SystemVolumeList::shownName(int index) const
{
    if (index < 0 || index >= m_volumes.size())
        return {};
    // The name as the line shows it, uppercased and elided at the right to the room nameRect
    // leaves.
    return elidedLine(m_volumes[index].name.toUpper(), uiFont(10.5, Weight::medium, this), nameRect(index).width(),
                      Qt::ElideRight, this);
}

void SystemVolumeList::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::black);
    painter.setRenderHint(QPainter::Antialiasing);
    // Lines without a volume stay black, and volumes without a line are not painted.
    const qsizetype count = std::min(m_volumes.size(), m_nameLines.size());
    for (qsizetype i = 0; i < count; ++i) {
        if (meets(event->region(), withSlack(m_nameLines[i])))
            paintLine(painter, m_volumes[i], int(i));
        if (meets(event->region(), withSlack(m_bars[i])))
            paintBar(painter, m_volumes[i], m_bars[i]);
    }
}

void SystemVolumeList::paintLine(QPainter& painter, const VolumeInfo& volume, int index) const
{
    const QRectF line = m_nameLines[index];
    const double side = SymbolRegistry::boxSide(G::volumeSymbolSize);
    drawMonoDigits(painter, line, freeText(volume), uiFont(10.5, Weight::regular, this), white(0.5),
                   Qt::AlignRight | Qt::AlignVCenter);
    const SymbolName drive = volume.isInternal ? "internaldrive"_symbol : "externaldrive"_symbol;
    SymbolRegistry::shared().paint(painter, QRectF(line.left(), line.center().y() - side / 2, side, side), drive,
                                   G::volumeSymbolSize, Weight::regular, white(0.6));
    drawTextLine(painter, nameRect(index), volume.name.toUpper(), uiFont(10.5, Weight::medium, this), white(0.55));
}

void SystemVolumeList::paintBar(QPainter& painter, const VolumeInfo& volume, const QRectF& bar) const
{
    const QPainterPath track = capsule(bar);
    painter.fillPath(track, white(0.12));
    const double used = usedFraction(volume);
    // An empty volume shows its track alone.
    if (used <= 0)
        return;
    // Clipping to the track keeps a short fill, narrower than the bar is tall, inside the track's
    // rounded left end.
    ScopedClip clip(painter, track);
    const QRectF fill(bar.left(), bar.top(), bar.width() * used, bar.height());
    // The gradient spans the fill, not the whole bar, so each bar reaches indigo at the end of its
    // used part whatever its fraction.
    QLinearGradient gradient(fill.topLeft(), fill.topRight());
    gradient.setColorAt(0, m_blue);
    gradient.setColorAt(1, FacetPainting::indigo());
    painter.fillPath(capsule(fill), gradient);
}
