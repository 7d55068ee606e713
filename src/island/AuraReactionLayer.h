#pragma once

#include "core/Animated.h"
#include "core/Published.h"
#include "core/Subscription.h"
#include "model/AuraReaction.h"

#include <QColor>
#include <QRect>
#include <QRegion>
#include <QWidget>

#include <optional>

class IslandFrame;
class Scheduler;

/// The outline's reaction flashes, over the island and not clipped to it: a blink lights the
/// outline a number of times in a colour, a sweep runs a coloured line from the top-left ear
/// down, along the bottom and up to the top-right ear, then flares out and fades. Follows the
/// island's frame as drawn. Takes no pointer input.
///
/// Every new reaction plays once; the one present when the layer is made does not. Steps of a
/// sequence are never cancelled: a reaction arriving mid-sequence interleaves with it (an earlier
/// sweep's flare and reset can cut a newer one short).
class AuraReactionLayer : public QWidget {
    Q_OBJECT
public:
    AuraReactionLayer(Scheduler& scheduler, Published<std::optional<AuraReaction>>& reaction, const IslandFrame& frame,
                      QWidget* parent = nullptr);
    ~AuraReactionLayer() override;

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

protected:
    void paintEvent(QPaintEvent* event) override;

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
