#pragma once

#include "core/Animated.h"
#include "core/Subscription.h"
#include "core/Timeline.h"

#include <QImage>
#include <QPointer>
#include <QRectF>

#include <optional>

class NowPlayingController;
class QPainter;
class QWidget;
class Scheduler;

/// The collapsed island's artwork disc: the track's image clipped to a circle, turning like a
/// record at 36°/s while the player plays. Its state lives as long as the disc is on screen: the
/// collapsed row makes a new one each time it appears, which starts at 0° with the artwork of
/// that moment.
///
/// - A new artwork token that brings an image shows that image at once, fading in from
///   transparent over 0.4 s at the angle the disc has; a token without an image changes nothing
///   (the disc keeps what it shows, also after a failed lookup).
/// - A pause folds the run into the held angle, so the disc stops where it is and a resume goes
///   on from there.
/// - Without an image the disc is the artwork gradient (with a track) or a faint circle with a
///   note; neither turns.
///
/// Drawn by its host widget at `rect()`; redraws that rectangle every 1/30 s only while playing
/// with an image shown and the host visible.
class CollapsedArt {
public:
    static constexpr double degreesPerSecond = 36;
    static constexpr double period = 1.0 / 30;
    static constexpr double fadeDuration = 0.4;

    CollapsedArt(Scheduler& scheduler, NowPlayingController& nowPlaying, QWidget* host);
    CollapsedArt(const CollapsedArt&) = delete;
    CollapsedArt& operator=(const CollapsedArt&) = delete;

    void setRect(const QRectF& rect);
    QRectF rect() const { return m_rect; }

    /// The rotation in degrees now (not reduced modulo 360).
    double angle() const;
    /// The drawn image's opacity now.
    double opacity() const { return m_opacity.value(); }
    /// The image the disc draws, if any; it lags the controller's artwork as described above.
    const std::optional<QImage>& shownImage() const { return m_shown; }
    bool isSpinning() const { return m_clock.isActive(); }

    /// Draws the disc; `hasTrack` picks the gradient over the placeholder when no image is shown.
    void paint(QPainter& painter, bool hasTrack);

private:
    void artworkTokenChanged();
    void playingChanged(bool playing);
    void updateClock();
    void repaint();
    const QImage& scaledImage(double devicePixelRatio);

    Scheduler& m_scheduler;
    NowPlayingController& m_nowPlaying;
    QPointer<QWidget> m_host;
    QRectF m_rect;

    std::optional<QImage> m_shown;
    Animated<double> m_opacity;
    double m_heldAngle = 0;
    double m_spinStart;
    bool m_playing;

    /// `m_shown` fitted to the disc at one device pixel ratio, made once per image.
    QImage m_scaled;
    qint64 m_scaledKey = 0;
    double m_scaledRatio = 0;
    QSizeF m_scaledSize;

    Timeline m_clock;
    Subscription m_artworkToken;
    Subscription m_snapshot;
};
