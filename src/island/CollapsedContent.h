#pragma once

#include "controllers/NowPlayingSnapshot.h"
#include "core/Animated.h"
#include "core/Subscription.h"

#include <QWidget>

#include <memory>

class AnimatedBars;
class CollapsedArt;
class NowPlayingController;
class Scheduler;
struct ViewEnvironment;

/// What the collapsed island shows while something plays: the artwork disc 18 points from the
/// left edge, the equaliser 18 points from the right, both centred vertically. With neither a
/// title nor an artist it draws nothing; the row fades in and out with the change of the model's
/// media presence.
///
/// The island view gives it the island's target rectangle; the disc and the bars are laid out in
/// its own size. The disc's state starts afresh whenever the row comes on screen or a track
/// appears.
class CollapsedContent : public QWidget {
    Q_OBJECT
public:
    explicit CollapsedContent(const ViewEnvironment& environment, QWidget* parent = nullptr);
    ~CollapsedContent() override;

    static constexpr double horizontalPadding = 18;
    static constexpr double discSide = 21;

    struct Layout {
        QRectF disc;
        QRectF bars;
    };
    /// Where the disc and the bars go in a row of `size`; both empty without a track.
    static Layout layout(const QSizeF& size, bool hasTrack);

    /// The disc on screen now (none while hidden or without a track's row).
    const CollapsedArt* art() const { return m_art.get(); }
    const AnimatedBars& bars() const { return *m_bars; }
    /// The row's fade, 0 to 1.
    double rowOpacity() const { return m_rowOpacity.value(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void snapshotChanged(const NowPlayingSnapshot& snapshot);
    void renewArt();
    void relayout();

    Scheduler& m_scheduler;
    NowPlayingController& m_nowPlaying;
    /// The last snapshot with a track: what the row shows while it fades out.
    NowPlayingSnapshot m_shown;
    bool m_hasTrack = false;
    Animated<double> m_rowOpacity;
    std::unique_ptr<AnimatedBars> m_bars;
    std::unique_ptr<CollapsedArt> m_art;
    Subscription m_snapshot;
    Subscription m_media;
};
