#pragma once

#include "core/Animated.h"
#include "core/Timeline.h"
#include "island/AuraParams.h"
#include "paint/DeviceImage.h"

#include <QRect>
#include <QRegion>
#include <QSize>

#include <array>
#include <functional>
#include <optional>

class QPainter;
class QWidget;
class Scheduler;

/// The aura's painter: two blurred gradient rectangles with continuous corners behind the
/// island, hanging from the top centre of the panel, still at the static opacity and, while
/// animated, a second copy pulsing at 15 frames a second. Its size and scale follow each change
/// with a spring of its own; the pulse fades in and out over 0.55 s. Draws nothing while hidden.
///
/// Asks for the area it changes through `repaint` (in the panel's coordinates).
class AuraGlow {
public:
    static constexpr double pulsePeriod = 1.0 / 15;

    AuraGlow(Scheduler& scheduler, std::function<void(const QRegion&)> repaint);
    ~AuraGlow();

    /// The panel the glow is drawn across, origin top-left.
    void setPanelSize(const QSize& size);
    /// The pulse runs only while `widget` (the layer that shows the glow) is visible.
    void followVisibilityOf(QWidget* widget) { m_pulse.followVisibilityOf(widget); }
    /// Called whenever the glow's shape, size, scale, level or look changes (not its pulse).
    std::function<void()> onReshaped;

    /// Whether the glow is drawn at all; hidden, it neither draws nor pulses.
    void setShown(bool shown);
    bool isShown() const { return m_shown; }

    /// Moves to `params`; `jump` shows them at once (the first showing).
    void setParams(const AuraParams& params, bool jump = false);
    const AuraParams& params() const { return m_params; }

    /// Where an opaque island covers the glow (empty for nowhere): the pulse does not repaint there.
    void setCoveredRegion(const QRegion& region) { m_covered = region; }
    /// The most a frame of the pulse repaints.
    QRegion pulseRegion() const;

    /// The glow around the island by how much the pulse changes it: `always` near the island,
    /// repainted every frame, then bands whose pixels the pulse changes by at most `strength` of
    /// its opacity's change; past them the pulse changes no pixel by half a level.
    struct PulseBands {
        QRegion always;
        std::array<QRegion, 2> band;
        std::array<double, 2> strength{};
    };
    /// The bands of the glow as it rests now.
    const PulseBands& pulseBands() const;

    /// The glow's outer size and scale now, and the pulsing layer's opacity factor.
    QSizeF glowSize() const { return {m_width.value(), m_height.value()}; }
    double scale() const { return m_scale.value(); }
    double level() const { return m_level.value(); }
    /// Shown, animated and its pulse running.
    bool isPulsing() const { return m_shown && m_pulse.isActive(); }
    /// Pulsing at full size and strength with a blur: the ring around the island changes only
    /// with the pulse's opacity.
    bool isPulsingAtRest() const;
    /// The pulsing layer's opacity now.
    double pulseOpacity() const;

    /// Draws the glow within `region` of what the painter repaints (`painted`).
    void paint(QPainter& painter, const QRegion& region, const QRegion& painted);
    /// Draws the resting glow whole with its pulsing layer at `strength`.
    void paintAtRest(QPainter& painter, double strength) const;

private:
    QRect bounds() const;
    void repaintBounds();
    void repaintPulse();
    /// `pulseBands` worked out afresh.
    PulseBands bandsOf() const;
    /// Whether the glow's size and scale rest.
    bool isSizeSettled() const;
    /// Whether the glow rests at full size with the pulse at full strength.
    bool isResting() const;
    /// Every band is drawn again at the next frame of the pulse.
    void forgetBandPulses();
    /// The glow's outer rectangle now, unscaled.
    QRectF glowRect() const;

    Scheduler& m_scheduler;
    std::function<void(const QRegion&)> m_repaint;
    QSize m_panel;
    bool m_shown = false;
    AuraParams m_params;
    Animated<double> m_width;
    Animated<double> m_height;
    Animated<double> m_scale;
    Animated<double> m_level;
    Timeline m_pulse;
    QRect m_paintedBounds;
    /// Where the glow last painted reaches: within the bounds, which allow for a spring's overshoot.
    QRect m_drawnExtent;
    /// What the bands were worked out for, and the bands, kept from one frame to the next.
    struct BandsKey {
        QSizeF glow;
        int width = 0;
        double blur = 0;
        QRect paintedBounds;
        QRect drawnExtent;
        QRegion covered;
        bool operator==(const BandsKey&) const = default;
    };
    mutable std::optional<BandsKey> m_bandsKey;
    mutable PulseBands m_bands;
    /// The pulse each band was last repainted at.
    std::array<double, 2> m_bandPulse{};
    QRegion m_covered;
    /// The still glow at its static opacity, kept as one image.
    DeviceImage m_static;
};
