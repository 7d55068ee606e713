/*
 * NowPlayingHero is a card widget that draws the controller's now-playing state and lays its
 * transport buttons and scrubber over it. The controller's snapshot subscription drives
 * everything. A change to elapsed time or duration only moves the scrubber. Any other change lays
 * the card out again, restarts or stops the bars and the clock, and repaints. The static `layout`
 * turns a width and the track flag into rectangles, and it serves both sizing queries and
 * `relayout`. Painting keeps the backdrop, thumbnail and texts in one cached image. That image is
 * rebuilt when `m_stillGeneration` changes, and the moving bars are drawn over it.
 */
#include "island/NowPlayingHero.h"

#include "controllers/NowPlayingController.h"
#include "core/Scheduler.h"
#include "island/AnimatedBars.h"
#include "island/ArtGradient.h"
#include "island/IslandGeometry.h"
#include "island/NowPlayingScrubber.h"
#include "island/TransportButton.h"
#include "model/IslandModel.h"
#include "model/ViewEnvironment.h"
#include "paint/BlurPainting.h"
#include "paint/Colors.h"
#include "paint/Fonts.h"
#include "paint/ImageEffects.h"
#include "paint/RoundedShapes.h"
#include "paint/SymbolRegistry.h"
#include "paint/TextDrawing.h"
#include "paint/TextMetrics.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

using namespace IslandGeometry::Hero;

QFont labelFont(const QPaintDevice* device)
{
    QFont font = Fonts::ui(9, Fonts::Weight::bold, device);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return font;
}
QFont titleFont(const QPaintDevice* device)
{
    QFont font = Fonts::ui(14, Fonts::Weight::bold, device);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
    return font;
}
QFont artistFont(const QPaintDevice* device) { return Fonts::ui(11, Fonts::Weight::regular, device); }
QFont emptyTitleFont(const QPaintDevice* device) { return Fonts::ui(14, Fonts::Weight::semibold, device); }
QFont emptySubtitleFont(const QPaintDevice* device) { return Fonts::ui(11, Fonts::Weight::regular, device); }

double lineHeight(const QFont& font, const QPaintDevice* device) { return TextMetrics(font, device).height(); }

QRectF centredSquare(double right, double middle, double side) { return {right - side, middle - side / 2, side, side}; }

} // namespace

NowPlayingHero::NowPlayingHero(const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent),
      m_scheduler(environment.scheduler),
      m_nowPlaying(environment.model.nowPlaying()),
      m_bars(std::make_unique<AnimatedBars>(environment.scheduler, AnimatedBars::cardStyle, this)),
      m_clock(environment.scheduler, 1.0, [this](double) { syncProgress(); })
{
    // The width follows the parent, but the height is fixed by `heightForWidth`, because the
    // height depends only on whether there is a track.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The controls are made before subscribing, because `snapshotChanged` reaches them through
    // `relayout`, `placeControls` and `syncProgress`.
    makeControls();
    m_clock.followVisibilityOf(this);
    m_snapshot = m_nowPlaying.snapshot.subscribe([this](const NowPlayingSnapshot& snapshot) { snapshotChanged(snapshot); });
    // An artwork change alters only still content. The new generation makes the cached layer
    // redraw, and the backdrop and thumbnail caches see the new image on that pass.
    m_artwork = m_nowPlaying.artwork.subscribeLater([this](const std::optional<QImage>&) { repaintStill(); });
}

NowPlayingHero::~NowPlayingHero() = default;

void NowPlayingHero::makeControls()
{
    // Made in the order they are drawn: the play button's shadow falls under the next button.
    m_previous = new TransportButton(this);
    m_previous->setAccessibleName(QStringLiteral("Previous"));
    m_previous->setSymbol("backward.fill"_symbol, sideSymbolSize, Fonts::Weight::regular);
    m_previous->setColor(Qt::white);
    connect(m_previous, &QAbstractButton::clicked, this, [this] { m_nowPlaying.previousTrack(); });
    // The play button gets no symbol or accessible name here. `placeControls` sets both, because
    // they depend on the play state and on whether there is a track.
    m_play = new TransportButton(this);
    m_play->setColor(Qt::black);
    connect(m_play, &QAbstractButton::clicked, this, &NowPlayingHero::playPressed);
    m_next = new TransportButton(this);
    m_next->setAccessibleName(QStringLiteral("Next"));
    m_next->setSymbol("forward.fill"_symbol, sideSymbolSize, Fonts::Weight::regular);
    m_next->setColor(Qt::white);
    connect(m_next, &QAbstractButton::clicked, this, [this] { m_nowPlaying.nextTrack(); });
    // The scrubber is handed `elapsedNow` to call on demand, so it reads a position extrapolated
    // to the moment rather than a stored value.
    m_scrubber = new NowPlayingScrubber(m_scheduler, [this] { return elapsedNow(); }, this);
    connect(m_scrubber, &NowPlayingScrubber::seekRequested, this, [this](double seconds) { m_nowPlaying.seek(seconds); });
}

void NowPlayingHero::playPressed()
{
    // Decided at the click: the track may have gone since the card was drawn.
    if (m_nowPlaying.snapshot().hasTrack())
        m_nowPlaying.playPause();
    else
        m_nowPlaying.openPlayer();
}

// ---- Layout ---------------------------------------------------------------------------------

NowPlayingHero::Layout NowPlayingHero::layout(bool hasTrack, double width, const QPaintDevice* device)
{
    Layout l;
    l.hasTrack = hasTrack;
    // A NaN, infinite or negative width becomes 0. Together with the `max(0, …)` clamps below,
    // this keeps every computed width non-negative.
    width = std::isfinite(width) ? std::max(width, 0.0) : 0.0;
    if (hasTrack) {
        // The label row is as tall as the taller of the bars' peak and one label line, so neither
        // is clipped.
        const double labelHeight = std::max(AnimatedBars::cardStyle.maxHeight, lineHeight(labelFont(device), device));
        const double titleHeight = lineHeight(titleFont(device), device);
        const double artistHeight = lineHeight(artistFont(device), device);
        const double stackHeight = labelHeight + textSpacing + titleHeight + textSpacing + artistHeight;
        // The row takes the tallest of the thumbnail, the play disc and the text stack. Every
        // element in the row is then centred vertically on `middle`.
        const double rowHeight = std::max({thumbnailSide, playSide, stackHeight});
        const double middle = paddingTop + rowHeight / 2;
        const double right = width - paddingSide;
        const double sideButton = SymbolRegistry::boxSide(sideSymbolSize) + 2 * sideButtonPadding;

        l.thumbnail = QRectF(paddingSide, middle - thumbnailSide / 2, thumbnailSide, thumbnailSide);
        // The buttons are placed from the right edge leftwards: next sits flush with the side
        // padding, then play and then previous, each separated by `transportSpacing`.
        l.next = centredSquare(right, middle, sideButton);
        l.play = centredSquare(l.next.left() - transportSpacing, middle, playSide);
        l.previous = centredSquare(l.play.left() - transportSpacing, middle, sideButton);
        // The spacer between the texts and the buttons gives way first, then the texts: the
        // thumbnail and the buttons keep their sizes.
        const double textLeft = l.thumbnail.right() + rowSpacing;
        // The text gets the gap between the thumbnail and the previous button, minus a spacer on
        // each side. For example, if thumbnail.right() is 60, rowSpacing is 12 and previous.left()
        // is 300, the text starts at 72 and is 300 − 24 − 72 = 204 wide. A narrow card shrinks
        // this width down to 0.
        const double textWidth = std::max(0.0, l.previous.left() - 2 * rowSpacing - textLeft);
        const double stackTop = middle - stackHeight / 2;
        const QSizeF bars = AnimatedBars::cardStyle.size();
        // The bars sit at the left of the label row, centred within its height.
        l.bars = QRectF(QPointF(textLeft, stackTop + (labelHeight - bars.height()) / 2), bars);
        const double labelLeft = l.bars.right() + labelSpacing;
        // The label starts after the bars and ends where the title ends, so its width is what
        // remains of the text column.
        l.label = QRectF(labelLeft, stackTop, std::max(0.0, textLeft + textWidth - labelLeft), labelHeight);
        l.title = QRectF(textLeft, l.label.bottom() + textSpacing, textWidth, titleHeight);
        l.artist = QRectF(textLeft, l.title.bottom() + textSpacing, textWidth, artistHeight);

        const double contentWidth = std::max(0.0, width - 2 * paddingSide);
        // The scrubber spans the full padded width below the row. Its height and position never
        // depend on the text column.
        l.scrubber = QRectF(paddingSide, paddingTop + rowHeight + sectionSpacing, contentWidth, scrubberHeight);
        const double timeHeight = lineHeight(NowPlayingScrubber::timeFont(device), device);
        const double timeTop = l.scrubber.bottom() + timeSpacing;
        // The elapsed and duration texts split the content width in half. The scrubber aligns them
        // left and right within their halves.
        l.elapsedText = QRectF(paddingSide, timeTop, contentWidth / 2, timeHeight);
        l.durationText = QRectF(paddingSide + contentWidth / 2, timeTop, contentWidth / 2, timeHeight);
        // No height in either branch depends on the width, so a card's height is fixed once the
        // track flag and the fonts are known.
        l.card = QRectF(0, 0, width, timeTop + timeHeight + paddingBottom);
        return l;
    }
    const double titleHeight = lineHeight(emptyTitleFont(device), device);
    const double subtitleHeight = lineHeight(emptySubtitleFont(device), device);
    const double stackHeight = titleHeight + emptyTextSpacing + subtitleHeight;
    const double rowHeight = std::max({tileSide, openSide, stackHeight});
    const double middle = emptyPadding + rowHeight / 2;
    l.tile = QRectF(emptyPadding, middle - tileSide / 2, tileSide, tileSide);
    // In the empty layout, `play` is the button that opens a player, placed at the right padding.
    l.play = centredSquare(width - emptyPadding, middle, openSide);
    const double textLeft = l.tile.right() + emptySpacing;
    const double textWidth = std::max(0.0, l.play.left() - 2 * emptySpacing - textLeft);
    l.emptyTitle = QRectF(textLeft, middle - stackHeight / 2, textWidth, titleHeight);
    l.emptySubtitle = QRectF(textLeft, l.emptyTitle.bottom() + emptyTextSpacing, textWidth, subtitleHeight);
    l.card = QRectF(0, 0, width, emptyPadding + rowHeight + emptyPadding);
    return l;
}

double NowPlayingHero::naturalHeight(bool hasTrack, const QPaintDevice* device)
{
    // Because the height ignores the width, 440 stands in for any width here. The result equals
    // `heightForWidth` at every width.
    return layout(hasTrack, 440, device).card.height();
}

QSize NowPlayingHero::sizeHint() const
{
    // The height is rounded up, so a fractional text height never clips the bottom padding.
    return {440, static_cast<int>(std::ceil(naturalHeight(m_layout.hasTrack, this)))};
}

// The card may be squeezed to zero width, because its texts shrink to nothing first. Its height
// stays fixed.
QSize NowPlayingHero::minimumSizeHint() const { return {0, sizeHint().height()}; }

int NowPlayingHero::heightForWidth(int width) const
{
    // This uses the track flag from the last `relayout`, not the controller's current one, so
    // sizing stays consistent with what is drawn.
    return static_cast<int>(std::ceil(layout(m_layout.hasTrack, width, this).card.height()));
}

void NowPlayingHero::relayout()
{
    const bool hadTrack = m_layout.hasTrack;
    // The controller's current snapshot decides the layout. This is the same value that
    // `snapshotChanged` has just been given.
    m_layout = layout(m_nowPlaying.snapshot().hasTrack(), width(), this);
    // An empty rectangle keeps the bars from drawing on an empty card.
    m_bars->setRect(m_layout.hasTrack ? m_layout.bars : QRectF());
    placeControls();
    // Only a flip of the track flag changes the height, so only that case asks the parent layout
    // to resize the card.
    if (hadTrack != m_layout.hasTrack)
        updateGeometry();
}

void NowPlayingHero::placeControls()
{
    const bool playing = m_layout.hasTrack;
    m_previous->setVisible(playing);
    m_next->setVisible(playing);
    m_scrubber->setVisible(playing);
    if (playing) {
        m_previous->place(m_layout.previous);
        m_next->place(m_layout.next);
        m_scrubber->place(m_layout.scrubber, m_layout.elapsedText, m_layout.durationText);
        // The white play disc casts a shadow on a playing card. On an empty card the disc has
        // none.
        m_play->setDisc(Qt::white, playShadowOpacity);
    } else {
        m_play->setDisc(Qt::white, 0);
    }
    m_play->place(m_layout.play);
    // The button shows pause only when there is a track and it is playing. In every other case it
    // shows play, and on an empty card that symbol opens a player.
    const bool pauses = playing && m_nowPlaying.snapshot().isPlaying;
    m_play->setSymbol(pauses ? "pause.fill"_symbol : "play.fill"_symbol, playing ? playSymbolSize : openSymbolSize,
                      Fonts::Weight::regular);
    m_play->setAccessibleName(pauses ? QStringLiteral("Pause") : QStringLiteral("Play"));
}

void NowPlayingHero::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The base handler runs first, and then `relayout` reads the new `width()`.
    relayout();
}

// ---- Position -------------------------------------------------------------------------------

double NowPlayingHero::elapsedAt(const NowPlayingSnapshot& snapshot, double refreshDate, double now)
{
    // While paused, the stored position is the true one. For example, a snapshot with elapsed 30
    // returns 30 at any `now`.
    if (!snapshot.isPlaying)
        return snapshot.elapsed;
    const double elapsed = snapshot.elapsed + (now - refreshDate);
    // While playing, the position moves on by the time since the refresh. With elapsed 30,
    // refreshDate 100 and now 104.5, the result is 34.5. With a duration of 32 it stops at 32. A
    // duration of 0 or less counts as unknown, and no cap applies.
    return snapshot.duration > 0 ? std::min(elapsed, snapshot.duration) : elapsed;
}

double NowPlayingHero::elapsedNow() const
{
    return elapsedAt(m_nowPlaying.snapshot(), m_nowPlaying.refreshDate(), m_scheduler.now());
}

std::optional<double> NowPlayingHero::dragFraction() const { return m_scrubber->heldFraction(); }
double NowPlayingHero::shownProgress() const { return m_scrubber->shownProgress(); }
double NowPlayingHero::knobDiameter() const { return m_scrubber->knobDiameter(); }
QString NowPlayingHero::elapsedLabel() const { return m_scrubber->elapsedLabel(); }
QString NowPlayingHero::durationLabel() const { return m_scrubber->durationLabel(); }

// Only the duration is passed. The scrubber asks for the elapsed time itself through the callback
// it was given.
void NowPlayingHero::syncProgress() { m_scrubber->sync(m_nowPlaying.snapshot().duration); }

void NowPlayingHero::snapshotChanged(const NowPlayingSnapshot& snapshot)
{
    // The new snapshot is compared with elapsed and duration copied from the drawn one, so only
    // these two fields are ignored. For example, the same track with elapsed going from 30 to 42
    // compares equal, while a change to `isPlaying` or the title does not.
    NowPlayingSnapshot sameTrack = snapshot;
    if (m_drawnSnapshot) {
        sameTrack.elapsed = m_drawnSnapshot->elapsed;
        sameTrack.duration = m_drawnSnapshot->duration;
    }
    // With no snapshot drawn yet, the empty optional never equals a value. The first snapshot
    // therefore always takes the full path.
    const bool onlyProgress = m_drawnSnapshot == sameTrack;
    // The snapshot is stored before either path runs. Later comparisons are always made against
    // the latest snapshot, including one that only moved progress.
    m_drawnSnapshot = snapshot;
    if (onlyProgress) {
        // A player reporting its position (or a stream its growing length) now and then moves
        // the bar and its times, nothing else.
        syncProgress();
        return;
    }
    // The layout comes first, so the controls are placed before the bars, the scrubber and the
    // clock act on the new state.
    relayout();
    m_bars->setPlaying(snapshot.hasTrack() && snapshot.isPlaying);
    syncProgress();
    updateClock();
    repaintStill();
}

void NowPlayingHero::updateClock()
{
    const NowPlayingSnapshot& snapshot = m_nowPlaying.snapshot();
    // The bar only moves while the player plays.
    m_clock.setStarted(snapshot.hasTrack() && snapshot.isPlaying);
}

// ---- Painting -------------------------------------------------------------------------------

void NowPlayingHero::repaintStill(const QRect& rect)
{
    // Bumping the generation makes the cached still layer stale. The next paint redraws it instead
    // of blending the old image.
    ++m_stillGeneration;
    // A null rectangle, the default, means the whole card.
    if (rect.isNull())
        update();
    else
        update(rect);
}

void NowPlayingHero::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The empty card is cheap and never animates, so it is painted directly without the cache.
    if (!m_layout.hasTrack) {
        paintBackdrop(painter);
        paintEmpty(painter);
        return;
    }
    // What does not move is kept as one image: a frame of the bars or a tick of the bar (twenty
    // and one a second) blends it where it repaints and draws only what moves over it.
    const auto paintStill = [this](QPainter& target) {
        paintBackdrop(target);
        paintStillParts(target);
    };
    // The layer is keyed by the card's rectangle and the generation. If `draw` returns false, the
    // still parts are painted straight onto the widget instead.
    if (!m_still.draw(painter, {QRectF(rect()), 0, m_stillGeneration}, QRectF(rect()), paintStill))
        paintStill(painter);
    // The bars repaint only when the dirty region touches their rectangle, grown by a pixel for
    // antialiased edges. A repaint of some other region leaves them out.
    if (event->rect().intersects(m_layout.bars.adjusted(-1, -1, 1, 1).toAlignedRect()))
        m_bars->paint(painter);
}

void NowPlayingHero::paintBackdrop(QPainter& painter)
{
    // The backdrop cache is given the artwork, the track flag, the size and the pixel ratio, and
    // it returns an image for the whole card.
    painter.drawImage(QPointF(0, 0), m_backdrop.image(m_nowPlaying.artwork(), m_nowPlaying.snapshot().hasTrack(),
                                                      size(), devicePixelRatioOf(painter)));
}

void NowPlayingHero::paintStillParts(QPainter& painter)
{
    const NowPlayingSnapshot& snapshot = m_nowPlaying.snapshot();
    paintThumbnail(painter);
    // Each text has its own `TextLine`, which keeps that line's layout for the string it shows.
    m_labelLine.draw(painter, m_layout.label, QStringLiteral("NOW PLAYING"), labelFont(this), white(0.6));
    m_titleLine.draw(painter, m_layout.title, snapshot.title.value_or(QString()), titleFont(this), Qt::white);
    m_artistLine.draw(painter, m_layout.artist, snapshot.artist.value_or(QString()), artistFont(this), white(0.62));
}

const QImage& NowPlayingHero::thumbnailImage(double devicePixelRatio)
{
    const std::optional<QImage>& artwork = m_nowPlaying.artwork();
    // With no artwork the key is 0. `m_thumbnailKey` starts at −1, so the first call always builds
    // the image.
    const qint64 key = artwork ? artwork->cacheKey() : 0;
    // The thumbnail is rebuilt only when the artwork or the device pixel ratio changes. Otherwise
    // the kept image is returned.
    if (key != m_thumbnailKey || devicePixelRatio != m_thumbnailRatio) {
        const QSizeF side(thumbnailSide, thumbnailSide);
        // The pixel size is rounded from the logical side times the ratio. The image's device
        // pixel ratio then maps it back to `thumbnailSide` logical units.
        QImage image(QSize(std::lround(thumbnailSide * devicePixelRatio), std::lround(thumbnailSide * devicePixelRatio)),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(devicePixelRatio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame(QPointF(), side);
        // Missing artwork, or a null image, falls back to a gradient tile, so the thumbnail is
        // never blank.
        if (artwork && !artwork->isNull())
            painter.drawImage(frame, scaledToFill(*artwork, side, devicePixelRatio));
        else
            painter.fillRect(frame, artGradient(frame));
        // The painter is ended before the image is clipped in place, so its drawing is finished
        // first.
        painter.end();
        clipImageToPath(image, continuousRoundedRect(frame, thumbnailRadius));
        m_thumbnail = image;
        m_thumbnailKey = key;
        m_thumbnailRatio = devicePixelRatio;
    }
    return m_thumbnail;
}

void NowPlayingHero::paintThumbnail(QPainter& painter)
{
    // The shadow is drawn before the image, so it lies beneath the thumbnail. Its shape is the
    // same rounded rectangle used for the clip.
    paintShadow(painter, continuousRoundedRect(m_layout.thumbnail, thumbnailRadius), black(0.5), 8, {0, 4});
    painter.drawImage(m_layout.thumbnail.topLeft(), thumbnailImage(devicePixelRatioOf(painter)));
}

void NowPlayingHero::paintEmpty(QPainter& painter)
{
    SymbolRegistry& symbols = SymbolRegistry::shared();
    // The empty card shows a faint rounded tile with a note symbol, then two fixed lines of text,
    // drawn without cached `TextLine`s.
    painter.fillPath(continuousRoundedRect(m_layout.tile, thumbnailRadius), white(0.08));
    symbols.paint(painter, m_layout.tile, "music.note"_symbol, tileSymbolSize, Fonts::Weight::regular, white(0.55));
    drawTextLine(painter, m_layout.emptyTitle, QStringLiteral("Nothing Playing"), emptyTitleFont(this), white(0.9));
    drawTextLine(painter, m_layout.emptySubtitle, QStringLiteral("Open Music or Spotify"), emptySubtitleFont(this),
                 white(0.5));
}
