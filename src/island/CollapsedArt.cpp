/*
 * Keeps the collapsed island's artwork disc: the image it shows, that image's fade-in and its
 * turning angle. It repaints the host only over the disc's rectangle. The angle is not stepped per
 * frame: each call works it out from the held angle plus the time since the spin started, so the
 * 1/30 s clock only asks for repaints. Subscriptions to the controller's artwork token and
 * snapshot call artworkTokenChanged and playingChanged. Each of these reruns updateClock, so the
 * clock runs only while playing with an image.
 */
#include "island/CollapsedArt.h"

#include "controllers/NowPlayingController.h"
#include "core/Scheduler.h"
#include "island/ArtGradient.h"
#include "paint/BlurPainting.h"
#include "paint/Colors.h"
#include "paint/ImageEffects.h"
#include "paint/ScopedClip.h"
#include "paint/ScopedOpacity.h"
#include "paint/SymbolRegistry.h"

#include <QPainter>
#include <QWidget>

namespace {
constexpr double placeholderSymbolSize = 10;
} // namespace

CollapsedArt::CollapsedArt(Scheduler& scheduler, NowPlayingController& nowPlaying, QWidget* host)
    : m_scheduler(scheduler),
      m_nowPlaying(nowPlaying),
      m_host(host),
      m_shown(nowPlaying.artwork()),
      m_opacity(scheduler, 1.0, [this] { repaint(); }),
      m_spinStart(scheduler.now()),
      m_playing(nowPlaying.snapshot().isPlaying),
      m_clock(scheduler, period, [this](double) { repaint(); })
{
    // The clock stops while the host is not visible.
    m_clock.followVisibilityOf(host);
    // The current artwork and playing state are read in the initialiser list, so only later
    // changes need handling here.
    m_artworkToken = m_nowPlaying.artworkToken.subscribeLater([this](int) { artworkTokenChanged(); });
    m_snapshot = m_nowPlaying.snapshot.subscribeLater([this](const NowPlayingSnapshot& snapshot) {
        // Snapshots that change other fields but leave the playing state as it was are ignored.
        if (snapshot.isPlaying != m_playing)
            playingChanged(snapshot.isPlaying);
    });
    updateClock();
}

void CollapsedArt::setRect(const QRectF& rect)
{
    if (rect == m_rect)
        return;
    // Repainting before and after the move clears the old rectangle and draws the new one.
    repaint();
    m_rect = rect;
    repaint();
}

double CollapsedArt::angle() const
{
    if (!m_playing)
        return m_heldAngle;
    // Example: held at 90° and playing for 2.5 s gives 90 + 2.5 × 36 = 180°.
    return m_heldAngle + (m_scheduler.now() - m_spinStart) * degreesPerSecond;
}

void CollapsedArt::artworkTokenChanged()
{
    const std::optional<QImage>& artwork = m_nowPlaying.artwork();
    if (!artwork)
        return; // a cleared or failed artwork leaves the disc as it is
    m_shown = artwork;
    // Jumping to 0 before easing to 1 restarts the fade, even if an earlier one was still under
    // way.
    m_opacity.jump(0);
    m_opacity.set(1, EasedCurve{EasedCurve::Curve::easeInOut, fadeDuration});
    updateClock();
    repaint();
}

void CollapsedArt::playingChanged(bool playing)
{
    const double now = m_scheduler.now();
    // Pausing folds the run into the held angle: 5 s of play from 0° holds 180°. A resume resets
    // the start to now, so the disc goes on from 180°.
    if (playing)
        m_spinStart = now;
    else
        m_heldAngle += (now - m_spinStart) * degreesPerSecond;
    m_playing = playing;
    updateClock();
    repaint();
}

void CollapsedArt::updateClock() { m_clock.setStarted(m_playing && m_shown.has_value()); }

void CollapsedArt::repaint()
{
    // The one-pixel margin covers antialiased edges that the aligned rectangle could cut. A
    // destroyed host (the QPointer is null) or an empty disc asks for nothing.
    if (m_host && !m_rect.isEmpty())
        m_host->update(m_rect.toAlignedRect().adjusted(-1, -1, 1, 1));
}

const QImage& CollapsedArt::scaledImage(double devicePixelRatio)
{
    // The scaled copy is remade only when the image, the ratio or the disc's size changes, so
    // steady frames reuse it.
    if (m_shown && (m_shown->cacheKey() != m_scaledKey || devicePixelRatio != m_scaledRatio ||
                    m_rect.size() != m_scaledSize)) {
        m_scaled = scaledToFill(*m_shown, m_rect.size(), devicePixelRatio);
        m_scaledKey = m_shown->cacheKey();
        m_scaledRatio = devicePixelRatio;
        m_scaledSize = m_rect.size();
    }
    return m_scaled;
}

void CollapsedArt::paint(QPainter& painter, bool hasTrack)
{
    if (m_rect.isEmpty())
        return;
    QPainterPath circle;
    circle.addEllipse(m_rect);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_shown) {
        const QImage& image = scaledImage(devicePixelRatioOf(painter));
        // The clip and the opacity are scoped and end with this block, before the restore.
        ScopedClip clip(painter, circle);
        ScopedOpacity fade(painter, m_opacity.value());
        const QPointF centre = m_rect.center();
        // Rotating about the disc's centre turns the image in place inside the circular clip.
        painter.translate(centre);
        painter.rotate(angle());
        painter.translate(-centre);
        painter.drawImage(m_rect, image);
    } else if (hasTrack) {
        painter.fillPath(circle, artGradient(m_rect));
    } else {
        painter.fillPath(circle, white(0.14));
        SymbolRegistry::shared().paint(painter, m_rect, "music.note"_symbol, placeholderSymbolSize,
                                       Fonts::Weight::regular, white(0.55));
    }
    painter.restore();
}
