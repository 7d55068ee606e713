#pragma once

#include "core/Animated.h"
#include "core/Published.h"
#include "core/Subscription.h"
#include "model/AuraReaction.h"

#include <QColor>
#include <QObject>
#include <QRect>
#include <QRegion>

#include <functional>
#include <optional>

class IslandFrame;
class QPainter;
class Scheduler;

/// The outline's reaction flashes painter, over the island and not clipped to it: a blink lights the
/// outline a number of times in a colour, a sweep runs a coloured line from the top-left ear
/// down, along the bottom and up to the top-right ear, then flares out and fades. Follows the
/// island's frame as drawn; asks for what each frame changes through `repaint`.
///
/// Every new reaction plays once; the one present when the layer is made does not. Steps of a
/// sequence are never cancelled: a reaction arriving mid-sequence interleaves with it (an earlier
/// sweep's flare and reset can cut a newer one short).
class ReactionFlashes {
public:
    /// `pixelRatio` tells the device pixels a point of the surface the flashes are drawn on.
    ReactionFlashes(Scheduler& scheduler, Published<std::optional<AuraReaction>>& reaction, const IslandFrame& frame,
                    std::function<void(const QRegion&)> repaint, std::function<double()> pixelRatio);
    ~ReactionFlashes();

    static const QColor standardSweepColor;

    void handleReaction(const std::optional<AuraReaction>& reaction);

    // The flash state now, for tests and the benchmark.
    double blink() const { return m_blink.value(); }
    QColor blinkColor() const { return m_blinkColor; }
    double sweepProgress() const { return m_sweepProgress.value(); }
    double sweepOpacity() const { return m_sweepOpacity.value(); }
    double sweepScale() const { return m_sweepScale.value(); }
    QColor sweepColor() const { return m_sweepColor; }

    /// Where flashes of an island at `islandRect` can reach.
    static QRect flashBounds(const QRectF& islandRect);
    /// What a frame of a flash repaints: `flashBounds` without the middle of the island (bottom
    /// corners of `radius`) that no flash reaches.
    static QRegion flashRegion(const QRectF& islandRect, double radius);

    /// Draws the flashes as they are now where the painter repaints `region`.
    void paint(QPainter& painter, const QRegion& region);

private:
    /// What the flashes show at one time: two times that agree on it draw the same pixels.
    struct Flashes {
        QRectF island;
        double radius = 0;
        double blink = 0;
        QColor blinkColor;
        double progress = 0; // 0 while no sweep shows
        double opacity = 1;
        double scale = 1;
        bool whole = false; // the line is whole and its halo kept
        QColor sweepColor;
        bool operator==(const Flashes&) const = default;
    };

    void startBlink(int times, const QColor& color);
    void startSweep(const QColor& color);
    Flashes flashesAt(double time) const;
    void repaintFlashes();
    QRegion changedRegion(const Flashes& next, double progressAhead, double scaleAhead);
    QRegion sweepTipRegion(const Flashes& flashes, double from, double to) const;

    Scheduler& m_scheduler;
    const IslandFrame& m_frame;
    std::function<void(const QRegion&)> m_repaint;
    std::function<double()> m_pixelRatio;
    /// The steps of a sequence the scheduler holds go with these flashes.
    QObject m_steps;
    Subscription m_reactions;
    Animated<double> m_blink;
    QColor m_blinkColor = Qt::white;
    Animated<double> m_sweepProgress;
    Animated<double> m_sweepOpacity;
    Animated<double> m_sweepScale;
    QColor m_sweepColor = standardSweepColor;
    Flashes m_painted; // as the last paint drew them
    // How far along the line the repaints asked for since the last paint reach: a paint that
    // comes late draws a longer line, of which only this much is sure to be on screen.
    double m_sweepRepaintedTo = 1;
};
