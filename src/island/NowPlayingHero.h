#pragma once

#include "controllers/NowPlayingSnapshot.h"
#include "core/Subscription.h"
#include "core/Timeline.h"
#include "island/HeroBackdrop.h"
#include "paint/DeviceImage.h"
#include "paint/TextDrawing.h"

#include <QImage>
#include <QWidget>

#include <memory>
#include <optional>

class AnimatedBars;
class NowPlayingController;
class NowPlayingScrubber;
class QPaintDevice;
class Scheduler;
class TransportButton;
struct ViewEnvironment;

/// The now-playing card at the top of the expanded island: over the blurred artwork, a thumbnail,
/// a "NOW PLAYING" label with small bars, the title and artist on one line each, the previous,
/// play/pause and next buttons, and a progress bar that ticks once a second and can be dragged
/// to seek, with the elapsed time and the length beneath. With nothing playing it offers to
/// open a player. The buttons and the progress bar are controls of their own ("Previous",
/// "Play" or "Pause", "Next", "Position"): a click gives them no focus, but once they have it
/// from the keyboard, Space and Return press a button and the arrow keys seek as a drag does.
///
/// The position is not asked of the player: it is the snapshot's, moved on by the time since
/// the controller's refresh while playing. Titles and artists are the players' own text and are
/// drawn as plain text.
///
/// Takes the width it is given; its height is its own (`heightForWidth`).
class NowPlayingHero : public QWidget {
    Q_OBJECT
public:
    explicit NowPlayingHero(const ViewEnvironment& environment, QWidget* parent = nullptr);
    ~NowPlayingHero() override;

    /// Where everything goes on a card of `width`; rectangles that a layout does not use are empty.
    struct Layout {
        bool hasTrack = false;
        QRectF card;
        // With a track.
        QRectF thumbnail;
        QRectF bars;
        QRectF label;
        QRectF title;
        QRectF artist;
        QRectF previous;
        QRectF play;
        QRectF next;
        /// The progress bar's whole pointer area, 14 high.
        QRectF scrubber;
        QRectF elapsedText;
        QRectF durationText;
        // Without one ("Nothing Playing"): `play` opens a player.
        QRectF tile;
        QRectF emptyTitle;
        QRectF emptySubtitle;
    };
    static Layout layout(bool hasTrack, double width, const QPaintDevice* device = nullptr);
    /// The card's natural height: about 100 with a track, 66 without.
    static double naturalHeight(bool hasTrack, const QPaintDevice* device = nullptr);

    /// The playback position at `now` (the scheduler's seconds): the snapshot's while paused;
    /// while playing moved on from `refreshDate`, stopping at the duration when there is one.
    static double elapsedAt(const NowPlayingSnapshot& snapshot, double refreshDate, double now);
    /// The position at this moment.
    double elapsedNow() const;
    /// While the progress bar is dragged (or stepped by keys), the dragged fraction, 0 to 1.
    std::optional<double> dragFraction() const;
    /// The fill and knob as drawn now (they glide at the start and end of a drag).
    double shownProgress() const;
    double knobDiameter() const;
    /// The two texts under the bar as they read now.
    QString elapsedLabel() const;
    QString durationLabel() const;
    TransportButton* previousButton() const { return m_previous; }
    /// Play or pause with a track; without one it opens a player.
    TransportButton* playButton() const { return m_play; }
    TransportButton* nextButton() const { return m_next; }
    NowPlayingScrubber* scrubber() const { return m_scrubber; }
    const Layout& currentLayout() const { return m_layout; }
    const AnimatedBars& bars() const { return *m_bars; }
    bool isTicking() const { return m_clock.isActive(); }
    /// The backdrop's cache, to see it is made once per artwork.
    const HeroBackdrop& backdrop() const { return m_backdrop; }
    /// The card's kept still parts, to see they are drawn again only when they change.
    const DeviceImage& stillLayer() const { return m_still; }
    /// The title's line, to see it is laid out once for what it shows, not for every frame.
    const TextLine& titleLine() const { return m_titleLine; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void makeControls();
    void snapshotChanged(const NowPlayingSnapshot& snapshot);
    void relayout();
    /// Puts the controls where the layout has them, dressed for a playing or an empty card.
    void placeControls();
    void updateClock();
    /// Moves the bar to the position of now.
    void syncProgress();
    void playPressed();

    /// Repaints `rect` (all of the card by default) after a change to what does not move.
    void repaintStill(const QRect& rect = {});
    void paintBackdrop(QPainter& painter);
    /// Everything on a playing card but the bars and the controls.
    void paintStillParts(QPainter& painter);
    void paintEmpty(QPainter& painter);
    void paintThumbnail(QPainter& painter);
    const QImage& thumbnailImage(double devicePixelRatio);

    Scheduler& m_scheduler;
    NowPlayingController& m_nowPlaying;
    Layout m_layout;
    /// The snapshot last drawn in full.
    std::optional<NowPlayingSnapshot> m_drawnSnapshot;
    std::unique_ptr<AnimatedBars> m_bars;
    TransportButton* m_previous = nullptr;
    TransportButton* m_play = nullptr;
    TransportButton* m_next = nullptr;
    NowPlayingScrubber* m_scrubber = nullptr;
    Timeline m_clock;
    HeroBackdrop m_backdrop;
    /// The playing card without what moves (see `paintStillParts`), made again for each
    /// generation: every change to what it shows starts a new one.
    DeviceImage m_still;
    int m_stillGeneration = 0;
    // The playing texts, laid out once for what they show.
    TextLine m_labelLine;
    TextLine m_titleLine;
    TextLine m_artistLine;
    QImage m_thumbnail;
    qint64 m_thumbnailKey = -1;
    double m_thumbnailRatio = 0;
    Subscription m_snapshot;
    Subscription m_artwork;
};
