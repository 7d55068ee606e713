#include "island/IslandChrome.h"

#include "controllers/NowPlayingController.h"
#include "controllers/ShelfController.h"
#include "controllers/SystemMonitorController.h"
#include "island/ChromeLayer.h"
#include "island/IslandFrame.h"
#include "island/IslandOutline.h"
#include "model/IslandModel.h"
#include "model/SettingsModel.h"
#include "paint/BlurPainting.h"
#include "paint/IslandShape.h"
#include "paint/ScopedPainterState.h"

#include <QPainter>

#include <cmath>

IslandChrome::IslandChrome(const ViewEnvironment& environment, const IslandFrame& frame, QWidget* view)
    : QObject(view),
      m_environment(environment),
      m_frame(frame),
      m_view(view),
      m_beneath(new ChromeLayer([this](QPainter& painter, const QRegion& region) { paintBeneath(painter, region); },
                                view)),
      m_over(new ChromeLayer([this](QPainter& painter, const QRegion& region) { paintOver(painter, region); }, view)),
      m_glow(environment.scheduler, [this](const QRegion& region) { m_beneath->update(region); }),
      m_flashes(
          environment.scheduler, environment.model.reaction, frame,
          [this](const QRegion& region) { m_over->update(region); }, [this] { return m_over->devicePixelRatioF(); })
{
    m_glow.followVisibilityOf(m_beneath);
    // A composite made for a glow that has changed since would only hold memory.
    m_glow.onReshaped = [this] {
        if (m_compositeKey) {
            m_composite.clear();
            m_compositeKey.reset();
        }
    };
    IslandModel& model = m_environment.model;
    // Every input of the aura is a published property of one of these; each tells its owner's `changed`.
    for (ObservableObject* source : std::initializer_list<ObservableObject*>{
             &model, &model.nowPlaying(), &model.system(), &model.shelf(), &m_environment.settings})
        connect(source, &ObservableObject::changed, this, &IslandChrome::refreshAura);
    m_subscriptions.push_back(m_environment.settings.showShadow.subscribeLater([this](bool) { applyShadow(); }));
    applyShadow();
    refreshAura();
}

IslandChrome::~IslandChrome()
{
    // The layers call back into this owner while they live.
    delete m_over;
    delete m_beneath;
}

QWidget* IslandChrome::overLayer() const { return m_over; }

void IslandChrome::setGeometry(const QRect& rect)
{
    m_beneath->setGeometry(rect);
    m_over->setGeometry(rect);
    m_glow.setPanelSize(rect.size());
}

void IslandChrome::frameMoved(const QPainterPath& outline)
{
    const QRectF island = m_frame.rect();
    // While the island moves, the body drawn at paint time may have moved on from this frame.
    m_opaque = m_frame.isSettled() ? IslandBody::opaqueRegion(outline) : QRegion();
    m_glow.setCoveredRegion(m_opaque);
    const QRect bounds = IslandBody::paintedBounds(island).united(ReactionFlashes::flashBounds(island));
    m_view->update(m_bounds.united(bounds));
    m_bounds = bounds;
}

// ---- What is drawn ------------------------------------------------------------------------------

void IslandChrome::setPanelTranslucent(bool translucent)
{
    if (translucent == m_translucent)
        return;
    m_translucent = translucent;
    applyShadow();
    refreshAura();
}

AuraInputs IslandChrome::auraInputs() const
{
    const IslandModel& model = m_environment.model;
    AuraInputs inputs;
    inputs.state = model.state();
    inputs.activity = model.activity();
    inputs.islandSize = model.currentSize();
    inputs.playing = model.nowPlaying().snapshot().isPlaying;
    inputs.cpuTemp = model.system().recentCpuTemp();
    return inputs;
}

bool IslandChrome::isGlowShown() const { return m_environment.settings.showAura() && m_translucent; }

void IslandChrome::refreshAura()
{
    if (!isGlowShown()) {
        m_glow.setShown(false);
        return;
    }
    const AuraParams params = auraParams(auraInputs());
    if (!m_glow.isShown()) {
        m_glow.setParams(params, true);
        m_glow.setShown(true);
    } else if (params != m_glow.params()) {
        m_glow.setParams(params);
    }
}

void IslandChrome::applyShadow()
{
    const bool shown = m_environment.settings.showShadow() && m_translucent;
    if (shown == m_body.isShadowShown())
        return;
    m_body.setShadowShown(shown);
    m_beneath->update(IslandBody::paintedBounds(m_frame.rect()));
}

void IslandChrome::setPulseComposited(bool composited)
{
    m_composited = composited;
    m_view->update();
}

bool IslandChrome::outlineWithBody() const { return m_frame.isSettled() && m_glow.isPulsing(); }

std::optional<KeyedDrawing> IslandChrome::stillBody() const
{
    const QRectF island = m_frame.rect();
    // Still as the outline and the opaque region count it: from the moment the size rests.
    if (island.isEmpty() || !m_frame.isSettled())
        return std::nullopt;
    return m_body.still(island, m_frame.radius(), outlineWithBody());
}

std::optional<KeyedDrawing> IslandChrome::bodyWithGlow() const
{
    if (!m_composited || !m_glow.isPulsingAtRest())
        return std::nullopt;
    return stillBody();
}

QRegion IslandChrome::coverRegion() const { return bodyWithGlow() ? m_glow.pulseRegion() : QRegion(); }

// ---- Painting -----------------------------------------------------------------------------------

void IslandChrome::paintBeneath(QPainter& painter, const QRegion& region)
{
    // Inside the body (as when a control in the island repaints) only the body's black shows.
    if (!m_opaque.isEmpty() && (region - m_opaque).isEmpty()) {
        for (const QRect& rect : region)
            painter.fillRect(rect, Qt::black);
        return;
    }
    // Around a still island the pulse's ring is drawn with the island's body over it.
    const std::optional<KeyedDrawing> body = bodyWithGlow();
    const QRegion together = body ? region & m_glow.pulseRegion() : QRegion();
    const QRegion apart = region - together;
    m_glow.paint(painter, apart, region);
    paintBody(painter, apart, region);
    if (!together.isEmpty())
        paintWithBody(painter, together, region, *body);
}

void IslandChrome::paintBody(QPainter& painter, const QRegion& region, const QRegion& painted)
{
    const QRectF island = m_frame.rect();
    if (island.isEmpty() || region.isEmpty())
        return;
    const std::optional<KeyedDrawing> body = stillBody();
    if (!body) {
        m_body.paintMoving(painter, island, m_frame.radius());
        return;
    }
    // A still island: its shadow with its body over it, kept as one image blended in each
    // rectangle repainted (around it, fifteen times a second while the aura pulses).
    const QRectF bounds = m_body.stillBounds(island);
    forEachClipRect(painter, region, painted, [&] {
        if (!m_keptBody.draw(painter, body->key, bounds, body->paint))
            body->paint(painter);
    });
}

void IslandChrome::paintWithBody(QPainter& painter, const QRegion& area, const QRegion& painted,
                                 const KeyedDrawing& body)
{
    // At rest the glow is at full scale.
    const auto stack = [this, &body](QPainter& target, double strength) {
        m_glow.paintAtRest(target, strength);
        body.paint(target);
    };
    const double strength = m_glow.pulseOpacity();
    const double dpr = devicePixelRatioOf(painter);
    const int ratio = static_cast<int>(std::lround(dpr));
    // The glow reaches above the panel's top edge, where nothing is ever drawn.
    const CompositeKey key{body.key, m_glow.params(), m_glow.glowSize(), m_beneath->width(),
                           m_glow.pulseRegion() & m_beneath->rect(), ratio};
    if (ratio == dpr && m_compositeKey != key) {
        // Made once for each resting glow and body; if the samples cannot hold the stack, the
        // layers are blended in turn until either changes.
        m_compositeKey = key;
        m_composite.make(key.region, ratio, auraPulseLowest, auraPulseHighest, stack);
    }
    if (m_compositeKey == key && m_composite.draw(painter, area, strength))
        return;
    forEachClipRect(painter, area, painted, [&] { stack(painter, strength); });
}

void IslandChrome::paintOver(QPainter& painter, const QRegion& region)
{
    paintOutline(painter, region);
    m_flashes.paint(painter, region);
}

void IslandChrome::paintOutline(QPainter& painter, const QRegion& region)
{
    const QRectF island = m_frame.rect();
    if (island.isEmpty() || (!m_opaque.isEmpty() && (region - m_opaque).isEmpty()) || outlineWithBody())
        return;
    ScopedPainterState state(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = IslandShape::outline(island, m_frame.radius());
    const auto stroke = [&outline](QPainter& target) { IslandOutline::stroke(target, outline); };
    // A line this thin is drawn pixel by pixel, each clipped on its own: clipped to the ring the
    // aura's pulse repaints, ten times slower than an image of it. A still island keeps one.
    if (!m_frame.isSettled()) {
        stroke(painter);
        return;
    }
    const double reach = IslandOutline::reach;
    const QRectF bounds = island.adjusted(-reach, -reach, reach, reach);
    forEachClipRect(painter, region, [&] {
        if (!m_keptStroke.draw(painter, {island, m_frame.radius()}, bounds, stroke))
            stroke(painter);
    });
}
