#include "island/AuraGlow.h"

#include "core/ReferenceDate.h"
#include "paint/BlurCache.h"
#include "paint/BlurPainting.h"
#include "paint/BlurredImage.h"
#include "paint/Gradients.h"
#include "paint/RoundedShapes.h"
#include "paint/ScopedPainterState.h"

#include <QPainter>

#include <cmath>
#include <limits>

namespace {
const Spring glowSpring{0.6, 0.82, 0};
const EasedCurve levelCurve{EasedCurve::Curve::easeInOut, 0.55};
constexpr double outerRadius = 60;
constexpr double innerRadius = 50;
constexpr double innerWidth = 0.82;
constexpr double innerHeight = 0.8;
constexpr double innerBlur = 0.45;
constexpr double innerOpacity = 0.9;
// The glow reaches three σ beyond its shape; a spring that overshoots a little reaches further.
constexpr double reachInSigmas = 3;
constexpr double overshootAllowance = 1.05;

QBrush fillOf(AuraMode mode, const QRectF& rect)
{
    const QList<QColor> colors = auraColors(mode);
    if (colors.size() == 1)
        return QBrush(colors.front());
    return QBrush(leadingToTrailingGradient(rect, colors));
}

BlurredImage glowShape(AuraMode mode, const QSizeF& size, double radius, double sigma, double dpr, bool moving)
{
    const QRectF local(QPointF(0, 0), size);
    const QPainterPath shape = continuousRoundedRect(local, radius);
    const QBrush fill = fillOf(mode, local);
    // A size that springs is a new shape every frame: blurring it afresh beats filling the cache.
    return moving ? BlurredImage::fromFill(shape, fill, sigma, dpr) : BlurCache::shared().fill(shape, fill, sigma, dpr);
}
/// A kept glow is at the device's resolution: blended pixel for pixel.
void drawGlowImage(QPainter& painter, const BlurredImage& glow, const QPointF& offset, double opacity)
{
    if (!drawAtDevicePixels(painter, glow.image, glow.rect.topLeft() + offset, opacity))
        drawBlurredImage(painter, glow, offset, opacity);
}

/// The glow's two shapes, blurred, where they lie.
struct GlowImages {
    BlurredImage outer;
    BlurredImage inner;
    QPointF outerAt;
    QPointF innerAt;

    GlowImages(const AuraParams& params, const QRectF& glow, double dpr, bool moving)
        : outer(glowShape(params.mode, glow.size(), outerRadius, params.blur, dpr, moving)),
          inner(glowShape(params.mode, QSizeF(glow.width() * innerWidth, glow.height() * innerHeight), innerRadius,
                          params.blur * innerBlur, dpr, moving)),
          outerAt(glow.topLeft()),
          innerAt(glow.center() - QPointF(glow.width() * innerWidth / 2, glow.height() * innerHeight / 2))
    {
    }

    void paint(QPainter& painter, double opacity) const
    {
        drawGlowImage(painter, outer, outerAt, opacity);
        drawGlowImage(painter, inner, innerAt, opacity * innerOpacity);
    }
};
} // namespace

AuraGlow::AuraGlow(Scheduler& scheduler, std::function<void(const QRegion&)> repaint)
    : m_scheduler(scheduler),
      m_repaint(std::move(repaint)),
      m_width(scheduler, 0.0, [this] { repaintBounds(); }),
      m_height(scheduler, 0.0, [this] { repaintBounds(); }),
      m_scale(scheduler, 1.0, [this] { repaintBounds(); }),
      m_level(scheduler, 0.0, [this] { repaintBounds(); }),
      m_pulse(scheduler, pulsePeriod, [this](double) { repaintPulse(); })
{
    forgetBandPulses();
}

AuraGlow::~AuraGlow() = default;

void AuraGlow::setPanelSize(const QSize& size)
{
    if (size == m_panel)
        return;
    m_panel = size;
    repaintBounds();
}

void AuraGlow::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    m_pulse.setStarted(m_shown && m_params.animate);
    repaintBounds();
}

void AuraGlow::setParams(const AuraParams& params, bool jump)
{
    const bool animateChanged = params.animate != m_params.animate;
    m_params = params;
    if (jump) {
        m_width.jump(params.width);
        m_height.jump(params.height);
        m_scale.jump(params.scale);
        m_level.jump(params.animate ? 1.0 : 0.0);
    } else {
        m_width.set(params.width, glowSpring);
        m_height.set(params.height, glowSpring);
        m_scale.set(params.scale, glowSpring);
        if (animateChanged)
            m_level.set(params.animate ? 1.0 : 0.0, levelCurve);
    }
    m_pulse.setStarted(m_shown && params.animate);
    repaintBounds();
}

QRect AuraGlow::bounds() const
{
    const double reach = reachInSigmas * m_params.blur;
    const double w = std::max(m_width.value(), m_width.target()) * overshootAllowance + 2 * reach;
    const double h = std::max(m_height.value(), m_height.target()) * overshootAllowance + 2 * reach;
    return QRectF(m_panel.width() / 2.0 - w / 2, -reach, w, h).toAlignedRect().adjusted(-1, -1, 1, 1);
}

QRectF AuraGlow::glowRect() const
{
    const QSizeF size = glowSize();
    return {m_panel.width() / 2.0 - size.width() / 2, 0, size.width(), size.height()};
}

void AuraGlow::repaintBounds()
{
    forgetBandPulses();
    if (onReshaped)
        onReshaped();
    const QRect now = bounds();
    if (m_repaint)
        m_repaint(m_paintedBounds.united(now));
    m_paintedBounds = now;
}

double AuraGlow::pulseOpacity() const
{
    return m_params.animate
               ? auraPulseOpacity(referenceNow(m_scheduler), m_params.mode) * std::clamp(m_level.value(), 0.0, 1.0)
               : 0.0;
}

void AuraGlow::forgetBandPulses() { m_bandPulse.fill(std::numeric_limits<double>::quiet_NaN()); }

bool AuraGlow::isSizeSettled() const { return m_width.isSettled() && m_height.isSettled() && m_scale.isSettled(); }

bool AuraGlow::isResting() const { return isSizeSettled() && m_level.isSettled() && m_scale.value() == 1.0; }

bool AuraGlow::isPulsingAtRest() const
{
    return isPulsing() && isResting() && m_params.blur > 0;
}

const AuraGlow::PulseBands& AuraGlow::pulseBands() const
{
    const BandsKey key{QSizeF(m_width.value(), m_height.value()), m_panel.width(), m_params.blur, m_paintedBounds,
                       m_drawnExtent, m_covered};
    if (m_bandsKey != key) {
        m_bands = bandsOf();
        m_bandsKey = key;
    }
    return m_bands;
}

AuraGlow::PulseBands AuraGlow::bandsOf() const
{
    // The glow fades out past its shape as the Gaussian's tail: a pixel d points out is at most
    // erfc(d / σ√2) / 2 of the pulsing layer's strength, and the pulse's opacity swings by 0.3.
    // Near the shape every frame of the pulse changes what shows; further out a pixel changes by
    // half a level only after several frames, and past 2.5 σ never. Each band is repainted once
    // the pulse has moved far enough to change it by half a level, so what shows is never more
    // than half a level from the glow drawn whole. Straight-edged bands keep the corners with the
    // band inside them: they are repainted at least as often as they need.
    const double sigma = m_params.blur;
    const QRectF shape = glowRect();
    // The small inner glow lies inside the nearest band.
    const double innerMargin = reachInSigmas * sigma * innerBlur + 1;
    const QRectF innerReach =
        QRectF(shape.center() - QPointF(shape.width() * innerWidth / 2, shape.height() * innerHeight / 2),
               QSizeF(shape.width() * innerWidth, shape.height() * innerHeight))
            .marginsAdded(QMarginsF(innerMargin, innerMargin, innerMargin, innerMargin));
    const double innerOut = std::max({shape.left() - innerReach.left(), innerReach.right() - shape.right(),
                                      innerReach.bottom() - shape.bottom(), 0.0});
    const double nearest = std::max(1.3 * sigma, innerOut);
    const std::array<double, 3> reach{nearest, std::max(1.9 * sigma, nearest), std::max(2.5 * sigma, nearest)};
    const QRegion glow = pulseRegion();
    const auto within = [&](double d) {
        return QRegion(shape.adjusted(-d, -d, d, d).toAlignedRect().adjusted(-1, -1, 1, 1)) & glow;
    };
    PulseBands bands;
    bands.always = within(reach[0]);
    for (size_t i = 0; i < bands.band.size(); ++i) {
        bands.band[i] = within(reach[i + 1]) - within(reach[i]);
        bands.strength[i] = 0.5 * std::erfc(reach[i] / (sigma * std::sqrt(2.0)));
    }
    return bands;
}

QRegion AuraGlow::pulseRegion() const
{
    // A glow at rest reaches no further than its blur; a springing one may overshoot.
    const QRect glow =
        isSizeSettled() && !m_drawnExtent.isEmpty() ? m_drawnExtent & m_paintedBounds : m_paintedBounds;
    // The glow pulses around an emphasised island, whose opaque body covers its middle:
    // repainting the glow there would repaint the island's content too, fifteen times a second.
    return QRegion(glow) - m_covered;
}

void AuraGlow::repaintPulse()
{
    if (!m_repaint)
        return;
    if (!isResting() || !(m_params.blur > 0)) {
        forgetBandPulses();
        m_repaint(pulseRegion());
        return;
    }
    const double pulse = pulseOpacity();
    const PulseBands& bands = pulseBands();
    QRegion region = bands.always;
    for (size_t i = 0; i < bands.band.size(); ++i) {
        // A band last drawn at another pulse (or never) is drawn again once it has moved by half a level.
        if (!(std::abs(pulse - m_bandPulse[i]) * bands.strength[i] * 255 < 0.5)) {
            region += bands.band[i];
            m_bandPulse[i] = pulse;
        }
    }
    m_repaint(region);
}

void AuraGlow::paint(QPainter& painter, const QRegion& region, const QRegion& painted)
{
    const QSizeF size = glowSize();
    if (!m_shown || !(size.width() > 0) || !(size.height() > 0))
        return;
    const double centre = m_panel.width() / 2.0;
    const double scale = std::max(0.0, m_scale.value());
    const bool moving = m_width.isTicking() || m_height.isTicking();
    const QRectF glow = glowRect();
    const GlowImages images(m_params, glow, devicePixelRatioOf(painter), moving);
    const double pulse = pulseOpacity();
    // A still glow (at whatever scale it rests) keeps its static layer as one image; the pulse goes over it.
    const bool still = !moving && !m_scale.isTicking();
    const auto paintStatic = [&](QPainter& target) { images.paint(target, m_params.staticOpacity); };
    const QRectF staticBounds = images.outer.rect.translated(glow.topLeft()).adjusted(-1, -1, 1, 1);
    m_drawnExtent = QTransform::fromTranslate(centre, 0)
                        .scale(scale, scale)
                        .translate(-centre, 0)
                        .mapRect(staticBounds)
                        .toAlignedRect();
    // The pulse repaints a ring around the island: drawn rectangle by rectangle.
    forEachClipRect(painter, region, painted, [&] {
        ScopedPainterState state(painter);
        // Scaled about the top centre: a quiet glow shrinks up behind the island.
        painter.translate(centre, 0);
        painter.scale(scale, scale);
        painter.translate(-centre, 0);
        bool drawn = false;
        if (still) {
            // The glow is the panel's bottom layer, over a window cleared where it repaints: its
            // kept still glow is copied there rather than blended.
            ScopedPainterState copy(painter);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            drawn = m_static.draw(painter, {glow, m_params.staticOpacity, int(m_params.mode)}, staticBounds, paintStatic);
        }
        if (!drawn)
            paintStatic(painter);
        images.paint(painter, pulse);
    });
}

void AuraGlow::paintAtRest(QPainter& painter, double strength) const
{
    const GlowImages images(m_params, glowRect(), devicePixelRatioOf(painter), false);
    images.paint(painter, m_params.staticOpacity);
    images.paint(painter, strength);
}
