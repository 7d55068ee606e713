#include "island/HUDOverlay.h"

#include "app/IslandModel.h"
#include "app/ViewEnvironment.h"
#include "app/ViewHelpers.h"
#include "island/Insets.h"
#include "island/RoundedShapes.h"
#include "island/SymbolRegistry.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
const Insets padding{40, 26, 18, 26};
constexpr double symbolFrameWidth = 22;
constexpr double symbolGap = 12;
constexpr double barHeight = 6;
constexpr double stubWidth = 3;

SymbolName symbolFor(const HUDState& hud)
{
    if (hud.kind == HUDKind::muted)
        return "speaker.slash.fill"_symbol;
    if (hud.kind == HUDKind::brightness)
        return "sun.max.fill"_symbol;
    if (hud.level < 0.01)
        return "speaker.fill"_symbol;
    if (hud.level < 0.4)
        return "speaker.wave.1.fill"_symbol;
    if (hud.level < 0.75)
        return "speaker.wave.2.fill"_symbol;
    return "speaker.wave.3.fill"_symbol;
}
} // namespace

HUDOverlay::HUDOverlay(const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), m_shown(environment.model.hud().value_or(HUDState{}))
{
    setAttribute(Qt::WA_TranslucentBackground);
    environment.model.hud.subscribeLater(this, [this](const std::optional<HUDState>& hud) {
        if (hud) {
            m_shown = *hud;
            update();
        }
    });
}

HUDOverlay::~HUDOverlay() = default;

void HUDOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF row = padding.inset(rect());
    const double middle = row.center().y();
    SymbolRegistry::shared().paint(painter, QRectF(row.left(), middle - 11, symbolFrameWidth, 22), symbolFor(m_shown),
                                   16, Fonts::Weight::medium, Qt::white);
    const double barLeft = row.left() + symbolFrameWidth + symbolGap;
    const QRectF track(barLeft, middle - barHeight / 2, std::max(0.0, row.right() - barLeft), barHeight);
    painter.fillPath(capsule(track), white(0.22));
    const double level = std::isfinite(m_shown.level) ? std::clamp(m_shown.level, 0.0, 1.0) : 0.0;
    const QRectF fill(track.left(), track.top(), std::max(stubWidth, track.width() * level), barHeight);
    painter.fillPath(capsule(fill), Qt::white);
}
