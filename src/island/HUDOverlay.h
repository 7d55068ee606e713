#pragma once

#include "controllers/HUDState.h"
#include "core/Animated.h"
#include "core/Subscription.h"
#include "paint/SymbolName.h"

#include <QWidget>

#include <optional>

struct ViewEnvironment;

/// The volume and brightness indicator: a symbol for what changed and a level bar, centred in
/// the island's indicator size. The level slides to each new value over 0.18 s (ease-out); the
/// symbol changes at once, and an indicator that appears afresh starts at its level. Shows the model's indicator while it has one and keeps the
/// last one while the island fades it out.
class HUDOverlay : public QWidget {
    Q_OBJECT
public:
    explicit HUDOverlay(const ViewEnvironment& environment, QWidget* parent = nullptr);
    ~HUDOverlay() override;

    static constexpr double symbolSize = 16;
    static constexpr double symbolFrameWidth = 22;
    static constexpr double spacing = 12;
    static constexpr double barHeight = 6;
    static constexpr double minimumFill = 3;
    static constexpr double levelEase = 0.18;

    /// The symbol for a state: muted and brightness by kind, volume by level (thresholds 0.01,
    /// 0.4, 0.75; a level that is not a number counts as loud).
    static SymbolName symbolFor(const HUDState& hud);
    /// The level clamped to 0…1; a level that is not a number counts as 0.
    static double clampedLevel(double level);
    /// The fill's width on a track of `trackWidth`: the level's share, never under 3 points.
    static double fillWidth(double trackWidth, double level);

    struct Layout {
        QRectF symbol;
        QRectF track;
    };
    static Layout layout(const QSizeF& size);

    /// The state shown (the last one the model had).
    const std::optional<HUDState>& shownState() const { return m_shown; }
    /// The level the bar shows now.
    double shownLevel() const { return m_level.value(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void hudChanged(const std::optional<HUDState>& hud);

    std::optional<HUDState> m_shown;
    bool m_cleared = false;
    Animated<double> m_level;
    Subscription m_hud;
};
