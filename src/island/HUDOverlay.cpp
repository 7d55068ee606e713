/*
 * Draws the volume and brightness indicator from the model's HUD state. Each new state updates the
 * shown state and the animated level, then schedules a repaint. Painting lays out the symbol and a
 * capsule track from the widget's size alone. The static helpers hold no state, so a paint depends
 * only on the shown state and the level's current value.
 */
#include "island/HUDOverlay.h"

#include "model/IslandModel.h"
#include "model/ViewEnvironment.h"
#include "paint/Colors.h"
#include "paint/Insets.h"
#include "paint/RoundedShapes.h"
#include "paint/SymbolRegistry.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
const Insets padding{40, 26, 18, 26};
} // namespace

HUDOverlay::HUDOverlay(const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), m_level(environment.scheduler, 0.0, this)
{
    // Mouse events pass through the indicator to whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_hud = environment.model.hud.subscribe([this](const std::optional<HUDState>& hud) { hudChanged(hud); });
}

HUDOverlay::~HUDOverlay() = default;

SymbolName HUDOverlay::symbolFor(const HUDState& hud)
{
    switch (hud.kind) {
    case HUDKind::muted:
        return "speaker.slash.fill"_symbol;
    case HUDKind::brightness:
        return "sun.max.fill"_symbol;
    case HUDKind::volume:
        break;
    }
    // Comparisons with NaN are false: a level that is not a number falls through to the loudest.
    if (hud.level < 0.01)
        return "speaker.fill"_symbol;
    if (hud.level < 0.4)
        return "speaker.wave.1.fill"_symbol;
    if (hud.level < 0.75)
        return "speaker.wave.2.fill"_symbol;
    return "speaker.wave.3.fill"_symbol;
}

double HUDOverlay::clampedLevel(double level)
{
    // std::clamp would pass NaN through.
    if (std::isnan(level))
        return 0;
    return std::clamp(level, 0.0, 1.0);
}

double HUDOverlay::fillWidth(double trackWidth, double level)
{
    // For example, a 100-point track at level 0.5 fills 50 points. At level 0.01 the fill would be
    // 1 point, so it is raised to 3. A negative track width counts as 0, so the fill is 3.
    return std::max(minimumFill, std::max(trackWidth, 0.0) * clampedLevel(level));
}

HUDOverlay::Layout HUDOverlay::layout(const QSizeF& size)
{
    // The row is centred in the padded room and may overflow it equally on both sides.
    const QRectF room = padding.inset(QRectF(QPointF(), size));
    const double middle = room.center().y();
    const double symbolHeight = SymbolRegistry::boxSide(symbolSize);
    Layout l;
    // The symbol frame is 22 points wide, wider than the 16-point symbol, so the track starts 22 +
    // 12 points from the room's left edge.
    l.symbol = QRectF(room.left(), middle - symbolHeight / 2, symbolFrameWidth, symbolHeight);
    const double trackLeft = l.symbol.right() + spacing;
    // A room narrower than the symbol plus the spacing gives a zero-width track instead of a
    // negative one.
    l.track = QRectF(trackLeft, middle - barHeight / 2, std::max(0.0, room.right() - trackLeft), barHeight);
    return l;
}

void HUDOverlay::hudChanged(const std::optional<HUDState>& hud)
{
    if (!hud) {
        // The island fades the last one out; the next one starts where it is.
        m_cleared = true;
        return;
    }
    const double level = clampedLevel(hud->level);
    // The level animates only between states shown one after another. After a clear, or for the
    // first state, it jumps, so a reappearing indicator does not slide from a stale level.
    if (m_shown && !m_cleared)
        m_level.set(level, EasedCurve{EasedCurve::Curve::easeOut, levelEase});
    else
        m_level.jump(level);
    m_shown = hud;
    m_cleared = false;
    update();
}

void HUDOverlay::paintEvent(QPaintEvent*)
{
    if (!m_shown)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Layout l = layout(size());
    SymbolRegistry::shared().paint(painter, l.symbol, symbolFor(*m_shown), symbolSize, Fonts::Weight::medium,
                                   Qt::white);
    painter.fillPath(capsule(l.track), white(0.22));
    // fillWidth never returns less than 3. Capping the fill at the larger of the track width and 3
    // keeps a full level inside the track, while a track under 3 points wide still shows the
    // minimum fill.
    const double fill = std::min(fillWidth(l.track.width(), m_level.value()), std::max(l.track.width(), minimumFill));
    painter.fillPath(capsule(QRectF(l.track.left(), l.track.top(), fill, l.track.height())), Qt::white);
}
