#include "island/ReactionFlashes.h"

#include "core/Scheduler.h"
#include "island/IslandFrame.h"
#include "island/IslandGeometry.h"
#include "island/SweepPerimeterShape.h"
#include "paint/BlurCache.h"
#include "paint/BlurPainting.h"
#include "paint/BlurredImage.h"
#include "paint/PathTrim.h"
#include "paint/ScopedOpacity.h"
#include "paint/ScopedPainterState.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
using namespace IslandGeometry::Flashes;

// A paint may come a little after the frame that asked for it, drawing a later moment: each
// frame's repaint reaches as far as the next frame's.
constexpr double frameAhead = 1.0 / 60;

EasedCurve curve(EasedCurve::Curve shape, double duration) { return EasedCurve{shape, duration}; }

/// How far a halo of `pen` blurred with `sigma` reaches from its line.
double haloReach(double penWidth, double sigma) { return penWidth / 2 + std::ceil(3 * sigma) + 1; }

/// The part of `island` (bottom corners of `radius`) that no halo reaching `reach` from the
/// outline touches: farther than both the reach and the corner radius from each edge is farther
/// than the reach from the rounded corners too.
QRect untouchedMiddle(const QRectF& island, double radius, double reach)
{
    const double margin = std::max(reach, radius);
    return island.adjusted(margin, margin, -margin, -margin).toRect();
}

/// How far a change of a halo blurred at a device's pixel ratio `dpr` can reach from the line
/// that changed: the halo's reach and the rounding of its reduced image to whole pixels (the
/// blur's boxes and the smooth scaling up each spread a change by a pixel or two of it).
double haloChangeReach(double penWidth, double sigma, double dpr)
{
    const double reducedPixel = 1 / (dpr * BlurredImage::reductionFor(sigma * dpr));
    return haloReach(penWidth, sigma) + 4 * reducedPixel;
}

/// The part of `island` (bottom corners of `radius`) the halo of a whole sweep scaled by
/// `smallest` … `largest` about the island's centre covers at one of those scales.
QRegion flareRegion(const QRectF& island, double radius, double smallest, double largest)
{
    auto scaled = [&](double scale) {
        const QPointF centre = island.center();
        return QRectF(centre.x() - island.width() * scale / 2, centre.y() - island.height() * scale / 2,
                      island.width() * scale, island.height() * scale);
    };
    const double outer = (sweepHaloWidth / 2 + 3 * sweepHaloBlur + 2) * largest;
    const QRegion bounds(scaled(largest).adjusted(-outer, -outer, outer, outer).toAlignedRect());
    const double inner = haloReach(sweepHaloWidth, sweepHaloBlur) * smallest;
    // A pixel short of the middle the paint leaves out, which is whole points before scaling.
    const QRect middle = untouchedMiddle(scaled(smallest), radius * smallest, inner).adjusted(1, 1, -1, -1);
    return middle.isEmpty() ? bounds : bounds.subtracted(QRegion(middle));
}

/// The end of `line` (a path of straight segments) from the first segment that comes within
/// `margin` of `area`: stroked with a pen whose joins and caps reach no farther than `margin`,
/// it draws in `area` what the whole line draws there. A line that grows repaints only around
/// its tip, and rasterising all of it each frame would cost more than the rest of its frame.
QPainterPath partReaching(const QPainterPath& line, const QRectF& area, double margin)
{
    const QRectF near = area.adjusted(-margin, -margin, margin, margin);
    for (int i = 1; i < line.elementCount(); ++i) {
        const QPainterPath::Element from = line.elementAt(i - 1), to = line.elementAt(i);
        if (!to.isLineTo())
            return line; // a curve or a second subpath: keep it simple
        const QRectF segment = QRectF(QPointF(from), QPointF(to)).normalized().adjusted(-0.01, -0.01, 0.01, 0.01);
        if (!segment.intersects(near))
            continue;
        if (i == 1)
            return line;
        QPainterPath part(QPointF(line.elementAt(i - 1)));
        for (int j = i; j < line.elementCount(); ++j) {
            if (!line.elementAt(j).isLineTo())
                return line;
            part.lineTo(QPointF(line.elementAt(j)));
        }
        return part;
    }
    return {};
}

/// Paints a blurred halo of `line` (which lies along the outline of `island`, bottom corners of
/// `radius`) without its empty middle: no point of the outline is nearer to it than the halo
/// reaches. A halo drawn afresh each frame is scaled up from a reduced image, and its middle
/// would be half of what that blends. A line growing towards `whole` is blurred on the pixels of
/// the whole line's halo, so that what it has drawn stays the same while its tip moves on.
void paintHaloAlongOutline(QPainter& painter, const QPainterPath& line, const QPainterPath& whole, const QPen& pen,
                           double sigma, double opacity, BlurCache* cache, const QRectF& island, double radius,
                           const QRect& repainted)
{
    // A halo blurred afresh is blurred only where this paint reaches.
    const QRectF needed = painter.worldTransform().inverted().mapRect(QRectF(repainted));
    const double reach = haloReach(pen.widthF(), sigma);
    const QRect hole = untouchedMiddle(island, radius, reach);
    ScopedPainterState state(painter);
    if (!hole.isEmpty()) {
        const QRect all = island.adjusted(-reach, -reach, reach, reach).toAlignedRect().adjusted(-1, -1, 1, 1);
        painter.setClipRegion(QRegion(all).subtracted(QRegion(hole)), Qt::IntersectClip);
    }
    paintBlurredStroke(painter, line, pen, sigma, opacity, cache, whole.boundingRect(), needed);
}
} // namespace

const QColor ReactionFlashes::standardSweepColor = QColor(0x0A, 0x84, 0xFF);

ReactionFlashes::ReactionFlashes(Scheduler& scheduler, Published<std::optional<AuraReaction>>& reaction,
                                 const IslandFrame& frame, std::function<void(const QRegion&)> repaint,
                                 std::function<double()> pixelRatio)
    : m_scheduler(scheduler),
      m_frame(frame),
      m_repaint(std::move(repaint)),
      m_pixelRatio(std::move(pixelRatio)),
      m_blink(scheduler, 0.0, [this] { repaintFlashes(); }),
      m_sweepProgress(scheduler, 0.0, [this] { repaintFlashes(); }),
      m_sweepOpacity(scheduler, 0.0, [this] { repaintFlashes(); }),
      m_sweepScale(scheduler, 1.0, [this] { repaintFlashes(); })
{
    m_reactions = reaction.subscribeLater([this](const std::optional<AuraReaction>& next) { handleReaction(next); });
}

ReactionFlashes::~ReactionFlashes() = default;

void ReactionFlashes::handleReaction(const std::optional<AuraReaction>& reaction)
{
    if (!reaction)
        return;
    const AuraReactionKind& kind = reaction->kind();
    if (kind.isSweep())
        startSweep(kind.color());
    else
        startBlink(kind.times(), kind.color());
}

void ReactionFlashes::startBlink(int times, const QColor& color)
{
    m_blinkColor = color;
    const int count = std::max(1, times);
    const double flash = blinkHold + blinkRest;
    for (int i = 0; i < count; ++i) {
        // Each rise and fall runs during the wait that follows it.
        const double start = i * flash;
        auto rise = [this] { m_blink.set(blinkPeak, curve(EasedCurve::Curve::easeOut, blinkRise)); };
        if (start == 0)
            rise();
        else
            m_scheduler.after(start, rise, &m_steps);
        m_scheduler.after(start + blinkHold, [this] { m_blink.set(0, curve(EasedCurve::Curve::easeIn, blinkFall)); },
                          &m_steps);
    }
    repaintFlashes();
}

void ReactionFlashes::startSweep(const QColor& color)
{
    m_sweepColor = color;
    m_sweepProgress.jump(0);
    m_sweepScale.jump(1);
    m_sweepOpacity.jump(1);
    m_sweepProgress.set(1, curve(EasedCurve::Curve::easeInOut, sweepRun));
    m_scheduler.after(sweepFlareAt, [this] {
        const EasedCurve flare = curve(EasedCurve::Curve::easeOut, sweepFlare);
        m_sweepScale.set(sweepFlareScale, flare);
        m_sweepOpacity.set(0, flare);
    }, &m_steps);
    m_scheduler.after(sweepFlareAt + sweepResetAfterFlare, [this] {
        m_sweepProgress.jump(0);
        m_sweepScale.jump(1);
    }, &m_steps);
}

QRect ReactionFlashes::flashBounds(const QRectF& islandRect)
{
    // A flared sweep, scaled about the island's centre, with its blurred halo around it.
    const QPointF centre = islandRect.center();
    const QRectF flared(centre.x() - islandRect.width() * sweepFlareScale / 2,
                        centre.y() - islandRect.height() * sweepFlareScale / 2, islandRect.width() * sweepFlareScale,
                        islandRect.height() * sweepFlareScale);
    const double reach = sweepHaloWidth / 2 + 3 * sweepHaloBlur + 2;
    return flared.adjusted(-reach, -reach, reach, reach).toAlignedRect();
}

QRegion ReactionFlashes::flashRegion(const QRectF& islandRect, double radius)
{
    // The flare only scales outwards, so the halo at scale 1 reaches farthest in. Leaving the
    // middle out spares the island's content a repaint on every frame of a flash.
    const double reach = std::max(haloReach(sweepHaloWidth, sweepHaloBlur), haloReach(blinkHaloWidth, blinkHaloBlur));
    const QRect middle = untouchedMiddle(islandRect, radius, reach);
    const QRegion bounds(flashBounds(islandRect));
    return middle.isEmpty() ? bounds : bounds.subtracted(QRegion(middle));
}

ReactionFlashes::Flashes ReactionFlashes::flashesAt(double time) const
{
    Flashes flashes;
    flashes.island = m_frame.rectAt(time);
    flashes.radius = m_frame.radius();
    flashes.blink = std::clamp(m_blink.valueAt(time), 0.0, 1.0);
    if (flashes.blink > 0)
        flashes.blinkColor = m_blinkColor;
    const double progress = std::clamp(m_sweepProgress.valueAt(time), 0.0, 1.0);
    const double opacity = std::clamp(m_sweepOpacity.valueAt(time), 0.0, 1.0);
    if (progress > 0 && opacity > 0) {
        flashes.progress = progress;
        flashes.opacity = opacity;
        flashes.scale = m_sweepScale.valueAt(time);
        // The line grows for 0.6 s; once whole it stays the same while it flares.
        flashes.whole = progress >= 1 && !m_sweepProgress.isTicking();
        flashes.sweepColor = m_sweepColor;
    }
    return flashes;
}

void ReactionFlashes::repaintFlashes()
{
    const double now = m_scheduler.now();
    const double ahead = now + frameAhead;
    const QRegion changed = changedRegion(flashesAt(now), std::clamp(m_sweepProgress.valueAt(ahead), 0.0, 1.0),
                                          m_sweepScale.valueAt(ahead));
    if (m_repaint && !changed.isEmpty())
        m_repaint(changed);
}

QRegion ReactionFlashes::changedRegion(const Flashes& next, double progressAhead, double scaleAhead)
{
    // Most frames of a sweep change only part of it: while the line grows, what is around its
    // tip; while it flares, the ring its halo covers. Anything else repaints all a flash reaches.
    const Flashes& shown = m_painted;
    if (next == shown)
        return {};
    const bool sameGround = next.island == shown.island && next.radius == shown.radius && next.blink == 0 &&
                            shown.blink == 0 && !m_frame.isMoving();
    const bool sameSweep = (shown.progress == 0 || next.progress == 0 || shown.sweepColor == next.sweepColor);
    if (sameGround && sameSweep) {
        const bool grows = next.progress > shown.progress && next.scale == 1 && shown.scale == 1 &&
                           next.opacity == shown.opacity && !next.whole && !shown.whole;
        if (grows) {
            const double from = std::min(shown.progress, m_sweepRepaintedTo);
            m_sweepRepaintedTo = std::max(next.progress, progressAhead);
            return sweepTipRegion(next, from, m_sweepRepaintedTo);
        }
        // Flaring, fading or gone: the ring the halo covered or covers.
        if (next.progress == shown.progress || next.progress == 0) {
            const double largest = std::max({shown.scale, next.scale, scaleAhead});
            return flareRegion(next.island, next.radius, std::min(shown.scale, next.scale), largest);
        }
    }
    m_sweepRepaintedTo = 1;
    return flashRegion(m_frame.rect(), m_frame.radius());
}

QRegion ReactionFlashes::sweepTipRegion(const Flashes& flashes, double from, double to) const
{
    const QPainterPath outline = SweepPerimeterShape{IslandRadii::standardTop, flashes.radius}.path(flashes.island);
    const QPainterPath part = trimPath(outline, std::max(0.0, from), to);
    if (part.isEmpty())
        return {};
    const double reach = haloChangeReach(sweepHaloWidth, sweepHaloBlur, m_pixelRatio ? m_pixelRatio() : 1.0);
    const QRect around = part.boundingRect().adjusted(-reach, -reach, reach, reach).toAlignedRect();
    return flashRegion(flashes.island, flashes.radius).intersected(around);
}

void ReactionFlashes::paint(QPainter& painter, const QRegion& region)
{
    const Flashes flashes = flashesAt(m_scheduler.now());
    m_painted = flashes;
    if (!(flashes.blink > 0) && !(flashes.progress > 0))
        return;

    ScopedPainterState saved(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF island = flashes.island;
    const QPainterPath outline = SweepPerimeterShape{IslandRadii::standardTop, flashes.radius}.path(island);
    // A still outline is the same halo for every frame of a blink; a moving one is new each frame.
    BlurCache* cache = m_frame.isMoving() ? nullptr : &BlurCache::shared();

    if (flashes.blink > 0) {
        {
            ScopedOpacity opacity(painter, flashes.blink);
            painter.strokePath(outline, QPen(flashes.blinkColor, blinkLineWidth, Qt::SolidLine, Qt::FlatCap));
        }
        paintHaloAlongOutline(painter, outline, outline,
                              QPen(flashes.blinkColor, blinkHaloWidth, Qt::SolidLine, Qt::FlatCap), blinkHaloBlur,
                              flashes.blink * blinkHaloOpacity, cache, island, flashes.radius,
                              region.boundingRect());
    }

    if (flashes.progress > 0) {
        const QPainterPath line = trimPath(outline, 0, flashes.progress);
        ScopedPainterState state(painter);
        const QPointF centre = island.center();
        painter.translate(centre);
        painter.scale(flashes.scale, flashes.scale);
        painter.translate(-centre);
        ScopedOpacity opacity(painter, flashes.opacity);
        QPen pen(flashes.sweepColor, sweepLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        pen.setMiterLimit(sweepMiterLimit);
        // A miter reaches its limit times half the pen's width from its corner; one more for the antialiasing.
        const double penReach = sweepLineWidth / 2 * std::max(sweepMiterLimit, 1.0) + 1;
        const QRectF repainted = painter.worldTransform().inverted().mapRect(QRectF(region.boundingRect()));
        painter.strokePath(partReaching(line, repainted, penReach), pen);
        const QPainterPath whole = flashes.whole ? line : trimPath(outline, 0, 1);
        paintHaloAlongOutline(painter, line, whole, QPen(flashes.sweepColor, sweepHaloWidth, Qt::SolidLine, Qt::RoundCap),
                              sweepHaloBlur, 1.0, flashes.whole ? cache : nullptr, island, flashes.radius,
                              region.boundingRect());
    }
}
