#include "island/AuraReactionLayer.h"

#include "core/Scheduler.h"
#include "island/BlurCache.h"
#include "island/BlurPainting.h"
#include "island/IslandFrame.h"
#include "island/PathTrim.h"
#include "island/ScopedOpacity.h"
#include "island/ScopedPainterState.h"
#include "island/SweepPerimeterShape.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
constexpr double blinkPeak = 0.95;
constexpr double blinkRise = 0.08;
constexpr double blinkHold = 0.1;
constexpr double blinkFall = 0.08;
constexpr double blinkRest = 0.08;
constexpr double blinkLineWidth = 3;
constexpr double blinkHaloWidth = 5;
constexpr double blinkHaloBlur = 5;
constexpr double blinkHaloOpacity = 0.8;

constexpr double sweepRun = 0.6;
constexpr double sweepFlareAt = 0.62;
constexpr double sweepFlare = 0.42;
constexpr double sweepResetAfterFlare = 0.44;
constexpr double sweepFlareScale = 1.14;
constexpr double sweepLineWidth = 3;
constexpr double sweepHaloWidth = 7;
constexpr double sweepHaloBlur = 6;
constexpr double sweepMiterLimit = 10;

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

/// Paints a blurred halo of `line` (which lies along the outline of `island`, bottom corners of
/// `radius`) without its empty middle: no point of the outline is nearer to it than the halo
/// reaches. A halo drawn afresh each frame is scaled up from a reduced image, and its middle
/// would be half of what that blends.
void paintHaloAlongOutline(QPainter& painter, const QPainterPath& line, const QPen& pen, double sigma,
                           double opacity, BlurCache* cache, const QRectF& island, double radius)
{
    const double reach = haloReach(pen.widthF(), sigma);
    const QRect hole = untouchedMiddle(island, radius, reach);
    ScopedPainterState state(painter);
    if (!hole.isEmpty()) {
        const QRect all = island.adjusted(-reach, -reach, reach, reach).toAlignedRect().adjusted(-1, -1, 1, 1);
        painter.setClipRegion(QRegion(all).subtracted(QRegion(hole)), Qt::IntersectClip);
    }
    paintBlurredStroke(painter, line, pen, sigma, opacity, cache);
}
} // namespace

const QColor AuraReactionLayer::standardSweepColor = QColor(0x0A, 0x84, 0xFF);

AuraReactionLayer::AuraReactionLayer(Scheduler& scheduler, Published<std::optional<AuraReaction>>& reaction,
                                     const IslandFrame& frame, QWidget* parent)
    : QWidget(parent),
      m_scheduler(scheduler),
      m_frame(frame),
      m_blink(scheduler, 0.0, [this] { repaintFlashes(); }),
      m_sweepProgress(scheduler, 0.0, [this] { repaintFlashes(); }),
      m_sweepOpacity(scheduler, 0.0, [this] { repaintFlashes(); }),
      m_sweepScale(scheduler, 1.0, [this] { repaintFlashes(); })
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    m_reactions = reaction.subscribeLater([this](const std::optional<AuraReaction>& next) { handleReaction(next); });
}

AuraReactionLayer::~AuraReactionLayer() = default;

void AuraReactionLayer::handleReaction(const std::optional<AuraReaction>& reaction)
{
    if (!reaction)
        return;
    const AuraReactionKind& kind = reaction->kind();
    if (kind.isSweep())
        startSweep(kind.color());
    else
        startBlink(kind.times(), kind.color());
}

void AuraReactionLayer::startBlink(int times, const QColor& color)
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
            m_scheduler.after(start, rise, this);
        m_scheduler.after(start + blinkHold, [this] { m_blink.set(0, curve(EasedCurve::Curve::easeIn, blinkFall)); },
                          this);
    }
    repaintFlashes();
}

void AuraReactionLayer::startSweep(const QColor& color)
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
    }, this);
    m_scheduler.after(sweepFlareAt + sweepResetAfterFlare, [this] {
        m_sweepProgress.jump(0);
        m_sweepScale.jump(1);
    }, this);
}

QRect AuraReactionLayer::flashBounds(const QRectF& islandRect)
{
    // A flared sweep, scaled about the island's centre, with its blurred halo around it.
    const QPointF centre = islandRect.center();
    const QRectF flared(centre.x() - islandRect.width() * sweepFlareScale / 2,
                        centre.y() - islandRect.height() * sweepFlareScale / 2, islandRect.width() * sweepFlareScale,
                        islandRect.height() * sweepFlareScale);
    const double reach = sweepHaloWidth / 2 + 3 * sweepHaloBlur + 2;
    return flared.adjusted(-reach, -reach, reach, reach).toAlignedRect();
}

QRegion AuraReactionLayer::flashRegion(const QRectF& islandRect, double radius)
{
    // The flare only scales outwards, so the halo at scale 1 reaches farthest in. Leaving the
    // middle out spares the island's content a repaint on every frame of a flash.
    const double reach = std::max(haloReach(sweepHaloWidth, sweepHaloBlur), haloReach(blinkHaloWidth, blinkHaloBlur));
    const QRect middle = untouchedMiddle(islandRect, radius, reach);
    const QRegion bounds(flashBounds(islandRect));
    return middle.isEmpty() ? bounds : bounds.subtracted(QRegion(middle));
}

void AuraReactionLayer::repaintFlashes() { update(flashRegion(m_frame.rect(), m_frame.radius())); }

void AuraReactionLayer::paintEvent(QPaintEvent*)
{
    const double blink = std::clamp(m_blink.value(), 0.0, 1.0);
    const double progress = std::clamp(m_sweepProgress.value(), 0.0, 1.0);
    const double sweepOpacity = std::clamp(m_sweepOpacity.value(), 0.0, 1.0);
    const bool sweepShows = progress > 0 && sweepOpacity > 0;
    if (!(blink > 0) && !sweepShows)
        return;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF island = m_frame.rect();
    const QPainterPath outline = SweepPerimeterShape{IslandRadii::standardTop, m_frame.radius()}.path(island);
    // A still outline is the same halo for every frame of a blink; a moving one is new each frame.
    BlurCache* cache = m_frame.isMoving() ? nullptr : &BlurCache::shared();

    if (blink > 0) {
        {
            ScopedOpacity opacity(painter, blink);
            painter.strokePath(outline, QPen(m_blinkColor, blinkLineWidth, Qt::SolidLine, Qt::FlatCap));
        }
        paintHaloAlongOutline(painter, outline, QPen(m_blinkColor, blinkHaloWidth, Qt::SolidLine, Qt::FlatCap),
                              blinkHaloBlur, blink * blinkHaloOpacity, cache, island, m_frame.radius());
    }

    if (sweepShows) {
        const QPainterPath line = trimPath(outline, 0, progress);
        ScopedPainterState state(painter);
        const QPointF centre = island.center();
        const double scale = m_sweepScale.value();
        painter.translate(centre);
        painter.scale(scale, scale);
        painter.translate(-centre);
        ScopedOpacity opacity(painter, sweepOpacity);
        QPen pen(m_sweepColor, sweepLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        pen.setMiterLimit(sweepMiterLimit);
        painter.strokePath(line, pen);
        // The line grows for 0.6 s; once whole it stays the same while it flares.
        const bool whole = progress >= 1 && !m_sweepProgress.isTicking();
        paintHaloAlongOutline(painter, line, QPen(m_sweepColor, sweepHaloWidth, Qt::SolidLine, Qt::RoundCap),
                              sweepHaloBlur, 1.0, whole ? cache : nullptr, island, m_frame.radius());
    }
}
