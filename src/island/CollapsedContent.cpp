/*
 * Lays out and paints the collapsed row: a CollapsedArt disc and AnimatedBars, placed by layout in
 * the widget's own size and drawn together under the row's fade. Snapshots set whether there is a
 * track, whether the bars play and which snapshot the row shows. The model's media presence sets
 * the fade's target. The disc object is replaced when the row is shown or a track appears while
 * visible, and dropped when the row hides.
 */
#include "island/CollapsedContent.h"

#include "controllers/NowPlayingController.h"
#include "island/AnimatedBars.h"
#include "island/CollapsedArt.h"
#include "model/IslandModel.h"
#include "model/ViewEnvironment.h"
#include "paint/ScopedOpacity.h"

#include <QPaintEvent>
#include <QPainter>

CollapsedContent::CollapsedContent(const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent),
      m_scheduler(environment.scheduler),
      m_nowPlaying(environment.model.nowPlaying()),
      m_rowOpacity(environment.scheduler, environment.model.hasMedia() ? 1.0 : 0.0, this),
      m_bars(std::make_unique<AnimatedBars>(environment.scheduler, AnimatedBars::collapsedStyle, this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_snapshot = m_nowPlaying.snapshot.subscribe([this](const NowPlayingSnapshot& snapshot) { snapshotChanged(snapshot); });
    // The presence changes with the model's spring; the row fades with it.
    m_media = environment.model.hasMedia.subscribeLater([this](bool present) { m_rowOpacity.set(present ? 1.0 : 0.0); });
}

CollapsedContent::~CollapsedContent() = default;

CollapsedContent::Layout CollapsedContent::layout(const QSizeF& size, bool hasTrack)
{
    if (!hasTrack)
        return {};
    // Example: in a row 37 points high, middle is 18.5, so the 21-point disc spans y 8 to 29 at x
    // 18.
    const double middle = size.height() / 2;
    const QSizeF bars = AnimatedBars::collapsedStyle.size();
    return {
        QRectF(horizontalPadding, middle - discSide / 2, discSide, discSide),
        QRectF(QPointF(size.width() - horizontalPadding - bars.width(), middle - bars.height() / 2), bars),
    };
}

void CollapsedContent::snapshotChanged(const NowPlayingSnapshot& snapshot)
{
    const bool hadTrack = m_hasTrack;
    m_hasTrack = snapshot.hasTrack();
    // The last snapshot with a track is kept so that the row can still draw while it fades out
    // after the track ends.
    if (m_hasTrack)
        m_shown = snapshot;
    m_bars->setPlaying(m_hasTrack && snapshot.isPlaying);
    // A track appearing brings a new disc; one going away leaves the disc to fade out with the row.
    if (m_hasTrack && !hadTrack && isVisible())
        renewArt();
    relayout();
    update();
}

void CollapsedContent::renewArt()
{
    // The old disc is destroyed before the new one is made, so its subscriptions and clock end
    // first.
    m_art.reset();
    m_art = std::make_unique<CollapsedArt>(m_scheduler, m_nowPlaying, this);
    relayout();
}

void CollapsedContent::relayout()
{
    // While the row fades out it keeps its place.
    const Layout row = layout(size(), m_shown.hasTrack());
    m_bars->setRect(row.bars);
    if (m_art)
        m_art->setRect(row.disc);
}

void CollapsedContent::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void CollapsedContent::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each showing starts a fresh disc at 0° with the artwork of that moment.
    if (m_hasTrack)
        renewArt();
}

void CollapsedContent::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The disc goes with the row; it starts again at 0° when the row comes back.
    m_art.reset();
}

void CollapsedContent::paintEvent(QPaintEvent*)
{
    const double opacity = m_rowOpacity.value();
    // Nothing is drawn at zero opacity, or if no snapshot with a track has been seen.
    if (!(opacity > 0) || !m_shown.hasTrack())
        return;
    QPainter painter(this);
    ScopedOpacity fade(painter, opacity);
    // The disc can be absent, for example when no track was present at show time, while the bars
    // still draw.
    if (m_art)
        m_art->paint(painter, true);
    m_bars->paint(painter);
}
