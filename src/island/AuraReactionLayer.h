#pragma once

#include "app/AuraReaction.h"
#include "core/Animated.h"
#include "core/Published.h"
#include "core/Subscription.h"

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
    void startBlink(int times, const QColor& color);
    void startSweep(const QColor& color);
    void repaintFlashes();

    Scheduler& m_scheduler;
    const IslandFrame& m_frame;
    Subscription m_reactions;
    Animated<double> m_blink;
    QColor m_blinkColor = Qt::white;
    Animated<double> m_sweepProgress;
    Animated<double> m_sweepOpacity;
    Animated<double> m_sweepScale;
    QColor m_sweepColor = standardSweepColor;
};
