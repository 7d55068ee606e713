#pragma once

#include "core/Animated.h"
#include "core/Timeline.h"
#include "island/AuraParams.h"
#include "island/PulseComposite.h"
#include "paint/DeviceImage.h"

#include <QRect>
#include <QRegion>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class Scheduler;

/// Draws the aura: two blurred gradient rectangles with continuous corners behind the island,
/// hanging from the top centre, still at the static opacity and, while animated, a second copy
/// pulsing at 15 frames a second. Its size and scale follow each change with a spring of its own;
/// the pulse fades in and out over 0.55 s. Takes no pointer input.
class AuraView : public QWidget {
    Q_OBJECT
public:
    static constexpr double pulsePeriod = 1.0 / 15;

    explicit AuraView(Scheduler& scheduler, QWidget* parent = nullptr);
    ~AuraView() override;

    /// Moves to `params`; `jump` shows them at once (the first showing).
    void setParams(const AuraParams& params, bool jump = false);
    const AuraParams& params() const { return m_params; }

    /// Where an opaque island covers the glow (empty for nowhere): the pulse does not repaint
    /// there, and a repaint wholly inside it draws nothing.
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

    /// What lies over the glow around the island (the island's still body), asked at each
    /// repaint. While the glow rests and pulses, the pulse's ring is drawn with the cover over
    /// it in one pass (see `PulseComposite`), and the layer that draws the cover leaves
    /// `coverRegion` to this view.
    void setCover(std::function<std::optional<KeyedDrawing>()> cover) { m_cover = std::move(cover); }
    /// Where this view draws the cover with the glow, as things stand.
    QRegion coverRegion() const;
    /// The pulse's ring with the cover over it, kept while they rest.
    const PulseComposite& composite() const { return m_composite; }

    /// The glow's outer size and scale now, and the pulsing layer's opacity factor.
    QSizeF glowSize() const { return {m_width.value(), m_height.value()}; }
    double scale() const { return m_scale.value(); }
    double level() const { return m_level.value(); }
    bool isPulsing() const { return m_pulse.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect bounds() const;
    void repaintBounds();
    void repaintPulse();
    /// `pulseBands` worked out afresh.
    PulseBands bandsOf() const;
    /// The pulsing layer's opacity now.
    double pulseOpacity() const;
    /// Whether the glow's size and scale rest.
    bool isSizeSettled() const;
    /// Whether the glow rests at full size with the pulse at full strength.
    bool isResting() const;
    /// Every band is drawn again at the next frame of the pulse.
    void forgetBandPulses();
    /// The cover, while this view draws it.
    std::optional<KeyedDrawing> coverNow() const;
    /// Draws `stack` (the glow and the cover over it) at the pulse's `strength` within `area`,
    /// through the composite kept for `cover`.
    void paintWithCover(QPainter& painter, const QRegion& area, const QRegion& painted, const KeyedDrawing& cover,
                        const PulseComposite::Paint& stack, double strength);

    Scheduler& m_scheduler;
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
    std::function<std::optional<KeyedDrawing>()> m_cover;
    /// What the composite was made for.
    struct CompositeKey {
        DeviceImage::Key cover;
        AuraParams params;
        QSizeF glow;
        int width = 0;
        QRegion region;
        int ratio = 1;
        bool operator==(const CompositeKey&) const = default;
    };
    std::optional<CompositeKey> m_compositeKey;
    PulseComposite m_composite;
};
