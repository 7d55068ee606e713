#include "island/NowPlayingHero.h"

#include "controllers/NowPlayingController.h"
#include "core/DurationText.h"
#include "core/Scheduler.h"
#include "island/AnimatedBars.h"
#include "island/ArtGradient.h"
#include "model/IslandModel.h"
#include "model/ViewEnvironment.h"
#include "paint/BlurPainting.h"
#include "paint/Colors.h"
#include "paint/Fonts.h"
#include "paint/ImageEffects.h"
#include "paint/RoundedShapes.h"
#include "paint/ScopedClip.h"
#include "paint/ScopedOpacity.h"
#include "paint/ScopedPainterState.h"
#include "paint/SymbolRegistry.h"
#include "paint/TextDrawing.h"
#include "paint/TextMetrics.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The playing layout.
constexpr double paddingTop = 9;
constexpr double paddingSide = 11;
constexpr double paddingBottom = 8;
constexpr double sectionSpacing = 8;
constexpr double rowSpacing = 11;
constexpr double thumbnailSide = 46;
constexpr double thumbnailRadius = 10;
constexpr double textSpacing = 1;
constexpr double labelSpacing = 6;
constexpr double transportSpacing = 3;
constexpr double sideSymbolSize = 14;
constexpr double sideButtonPadding = 5;
constexpr double playSide = 36;
constexpr double playSymbolSize = 15;
constexpr double scrubberHeight = 14;
constexpr double trackHeight = 5;
constexpr double knobResting = 9;
constexpr double knobDragged = 12;
constexpr double timeSpacing = 4;
constexpr double knobEase = 0.15;
// The empty layout.
constexpr double emptyPadding = 11;
constexpr double emptySpacing = 12;
constexpr double tileSide = 44;
constexpr double tileSymbolSize = 18;
constexpr double emptyTextSpacing = 2;
constexpr double openSide = 34;
constexpr double openSymbolSize = 14;
/// How a plain button looks while pressed.
constexpr double pressedOpacity = 0.6;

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
QFont timeFont(const QPaintDevice* device) { return Fonts::ui(9, Fonts::Weight::regular, device); }
QFont emptyTitleFont(const QPaintDevice* device) { return Fonts::ui(14, Fonts::Weight::semibold, device); }
QFont emptySubtitleFont(const QPaintDevice* device) { return Fonts::ui(11, Fonts::Weight::regular, device); }

double lineHeight(const QFont& font, const QPaintDevice* device) { return TextMetrics(font, device).height(); }

QRectF centredSquare(double right, double middle, double side) { return {right - side, middle - side / 2, side, side}; }

QPainterPath circle(const QRectF& rect)
{
    QPainterPath path;
    path.addEllipse(rect);
    return path;
}

const Animation knobAnimation = EasedCurve{EasedCurve::Curve::easeOut, knobEase};

} // namespace

NowPlayingHero::NowPlayingHero(const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent),
      m_scheduler(environment.scheduler),
      m_nowPlaying(environment.model.nowPlaying()),
      m_shownProgress(environment.scheduler, 0.0, [this] { repaintScrubber(); }),
      m_knobDiameter(environment.scheduler, knobResting, [this] { repaintScrubber(); }),
      m_bars(std::make_unique<AnimatedBars>(environment.scheduler, AnimatedBars::cardStyle, this)),
      m_clock(environment.scheduler, 1.0, [this](double) {
          syncProgress();
          repaintScrubber();
      })
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_clock.followVisibilityOf(this);
    m_snapshot = m_nowPlaying.snapshot.subscribe([this](const NowPlayingSnapshot& snapshot) { snapshotChanged(snapshot); });
    m_artwork = m_nowPlaying.artwork.subscribeLater([this](const std::optional<QImage>&) { repaintStill(); });
}

NowPlayingHero::~NowPlayingHero() = default;

// ---- Layout ---------------------------------------------------------------------------------

NowPlayingHero::Layout NowPlayingHero::layout(bool hasTrack, double width, const QPaintDevice* device)
{
    Layout l;
    l.hasTrack = hasTrack;
    width = std::isfinite(width) ? std::max(width, 0.0) : 0.0;
    if (hasTrack) {
        const double labelHeight = std::max(AnimatedBars::cardStyle.maxHeight, lineHeight(labelFont(device), device));
        const double titleHeight = lineHeight(titleFont(device), device);
        const double artistHeight = lineHeight(artistFont(device), device);
        const double stackHeight = labelHeight + textSpacing + titleHeight + textSpacing + artistHeight;
        const double rowHeight = std::max({thumbnailSide, playSide, stackHeight});
        const double middle = paddingTop + rowHeight / 2;
        const double right = width - paddingSide;
        const double sideButton = SymbolRegistry::boxSide(sideSymbolSize) + 2 * sideButtonPadding;

        l.thumbnail = QRectF(paddingSide, middle - thumbnailSide / 2, thumbnailSide, thumbnailSide);
        l.next = centredSquare(right, middle, sideButton);
        l.play = centredSquare(l.next.left() - transportSpacing, middle, playSide);
        l.previous = centredSquare(l.play.left() - transportSpacing, middle, sideButton);
        // The spacer between the texts and the buttons gives way first, then the texts: the
        // thumbnail and the buttons keep their sizes.
        const double textLeft = l.thumbnail.right() + rowSpacing;
        const double textWidth = std::max(0.0, l.previous.left() - 2 * rowSpacing - textLeft);
        const double stackTop = middle - stackHeight / 2;
        const QSizeF bars = AnimatedBars::cardStyle.size();
        l.bars = QRectF(QPointF(textLeft, stackTop + (labelHeight - bars.height()) / 2), bars);
        const double labelLeft = l.bars.right() + labelSpacing;
        l.label = QRectF(labelLeft, stackTop, std::max(0.0, textLeft + textWidth - labelLeft), labelHeight);
        l.title = QRectF(textLeft, l.label.bottom() + textSpacing, textWidth, titleHeight);
        l.artist = QRectF(textLeft, l.title.bottom() + textSpacing, textWidth, artistHeight);

        const double contentWidth = std::max(0.0, width - 2 * paddingSide);
        l.scrubber = QRectF(paddingSide, paddingTop + rowHeight + sectionSpacing, contentWidth, scrubberHeight);
        const double timeHeight = lineHeight(timeFont(device), device);
        const double timeTop = l.scrubber.bottom() + timeSpacing;
        l.elapsedText = QRectF(paddingSide, timeTop, contentWidth / 2, timeHeight);
        l.durationText = QRectF(paddingSide + contentWidth / 2, timeTop, contentWidth / 2, timeHeight);
        l.card = QRectF(0, 0, width, timeTop + timeHeight + paddingBottom);
        return l;
    }
    const double titleHeight = lineHeight(emptyTitleFont(device), device);
    const double subtitleHeight = lineHeight(emptySubtitleFont(device), device);
    const double stackHeight = titleHeight + emptyTextSpacing + subtitleHeight;
    const double rowHeight = std::max({tileSide, openSide, stackHeight});
    const double middle = emptyPadding + rowHeight / 2;
    l.tile = QRectF(emptyPadding, middle - tileSide / 2, tileSide, tileSide);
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
    return layout(hasTrack, 440, device).card.height();
}

QSize NowPlayingHero::sizeHint() const
{
    return {440, static_cast<int>(std::ceil(naturalHeight(m_layout.hasTrack, this)))};
}

QSize NowPlayingHero::minimumSizeHint() const { return {0, sizeHint().height()}; }

int NowPlayingHero::heightForWidth(int width) const
{
    return static_cast<int>(std::ceil(layout(m_layout.hasTrack, width, this).card.height()));
}

void NowPlayingHero::relayout()
{
    const bool hadTrack = m_layout.hasTrack;
    m_layout = layout(m_nowPlaying.snapshot().hasTrack(), width(), this);
    m_bars->setRect(m_layout.hasTrack ? m_layout.bars : QRectF());
    if (hadTrack != m_layout.hasTrack)
        updateGeometry();
}

void NowPlayingHero::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// ---- Position -------------------------------------------------------------------------------

double NowPlayingHero::elapsedAt(const NowPlayingSnapshot& snapshot, double refreshDate, double now)
{
    if (!snapshot.isPlaying)
        return snapshot.elapsed;
    const double elapsed = snapshot.elapsed + (now - refreshDate);
    return snapshot.duration > 0 ? std::min(elapsed, snapshot.duration) : elapsed;
}

double NowPlayingHero::progress(double elapsed, double duration)
{
    if (!(duration > 0) || !std::isfinite(elapsed))
        return 0;
    return std::clamp(elapsed / duration, 0.0, 1.0);
}

std::optional<double> NowPlayingHero::dragFractionAt(double x, double left, double width, double duration)
{
    // A bar of no width has no fraction to give (and dividing by it would make one up).
    if (!(duration > 0) || !(width > 0) || !std::isfinite(x) || !std::isfinite(width))
        return std::nullopt;
    return std::clamp((x - left) / width, 0.0, 1.0);
}

double NowPlayingHero::elapsedNow() const
{
    return elapsedAt(m_nowPlaying.snapshot(), m_nowPlaying.refreshDate(), m_scheduler.now());
}

QString NowPlayingHero::elapsedLabel() const
{
    if (m_dragFraction)
        return durationText(*m_dragFraction * m_nowPlaying.snapshot().duration);
    return durationText(elapsedNow());
}

QString NowPlayingHero::durationLabel() const { return durationText(m_nowPlaying.snapshot().duration); }

void NowPlayingHero::syncProgress(const Animation& animation)
{
    const double target = m_dragFraction ? *m_dragFraction : progress(elapsedNow(), m_nowPlaying.snapshot().duration);
    if (isAnimated(animation))
        m_shownProgress.set(target, animation);
    else if (target != m_shownProgress.target() || !m_shownProgress.isSettled())
        m_shownProgress.jump(target);
}

void NowPlayingHero::snapshotChanged(const NowPlayingSnapshot& snapshot)
{
    NowPlayingSnapshot sameTrack = snapshot;
    if (m_drawnSnapshot) {
        sameTrack.elapsed = m_drawnSnapshot->elapsed;
        sameTrack.duration = m_drawnSnapshot->duration;
    }
    const bool onlyProgress = m_drawnSnapshot == sameTrack;
    m_drawnSnapshot = snapshot;
    if (!snapshot.hasTrack() || !(snapshot.duration > 0)) {
        // Nothing left to drag through.
        m_dragFraction.reset();
        m_knobDiameter.jump(knobResting);
    }
    if (onlyProgress) {
        // A player reporting its position (or a stream its growing length) now and then moves
        // the bar and its times, nothing else.
        syncProgress();
        repaintScrubber();
        return;
    }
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

// ---- Input ----------------------------------------------------------------------------------

void NowPlayingHero::dragTo(double x)
{
    const auto fraction = dragFractionAt(x, m_layout.scrubber.left(), m_layout.scrubber.width(),
                                         m_nowPlaying.snapshot().duration);
    if (!fraction)
        return;
    const bool starting = !m_dragFraction;
    m_dragFraction = fraction;
    if (starting) {
        m_knobDiameter.set(knobDragged, knobAnimation);
        syncProgress(knobAnimation);
    } else {
        syncProgress();
    }
    repaintScrubber();
}

void NowPlayingHero::endDrag(double x)
{
    m_dragging = false;
    const double duration = m_nowPlaying.snapshot().duration;
    if (const auto fraction = dragFractionAt(x, m_layout.scrubber.left(), m_layout.scrubber.width(), duration))
        m_nowPlaying.seek(*fraction * duration);
    const bool wasDragged = m_dragFraction.has_value();
    m_dragFraction.reset();
    if (wasDragged) {
        m_knobDiameter.set(knobResting, knobAnimation);
        syncProgress(knobAnimation);
    }
    repaintScrubber();
}

NowPlayingHero::Button NowPlayingHero::buttonAt(const QPointF& point) const
{
    for (Button button : {Button::previous, Button::play, Button::next}) {
        if (buttonRect(button).contains(point))
            return button;
    }
    return Button::none;
}

QRectF NowPlayingHero::buttonRect(Button button) const
{
    switch (button) {
    case Button::previous:
        return m_layout.previous;
    case Button::play:
        return m_layout.play;
    case Button::next:
        return m_layout.next;
    case Button::none:
        break;
    }
    return {};
}

void NowPlayingHero::activate(Button button)
{
    switch (button) {
    case Button::previous:
        m_nowPlaying.previousTrack();
        break;
    case Button::next:
        m_nowPlaying.nextTrack();
        break;
    case Button::play:
        // Decided at the click: the track may have gone since the card was drawn.
        if (m_nowPlaying.snapshot().hasTrack())
            m_nowPlaying.playPause();
        else
            m_nowPlaying.openPlayer();
        break;
    case Button::none:
        break;
    }
}

void NowPlayingHero::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPointF point = event->position();
    if (m_layout.hasTrack && m_layout.scrubber.contains(point)) {
        m_dragging = true;
        dragTo(point.x());
        return;
    }
    m_pressed = buttonAt(point);
    m_pressedRect = buttonRect(m_pressed);
    m_pressInside = m_pressed != Button::none;
    if (m_pressed == Button::none) {
        event->ignore();
        return;
    }
    repaintStill(m_pressedRect.toAlignedRect().adjusted(-8, -8, 8, 8));
}

void NowPlayingHero::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) {
        dragTo(event->position().x());
        return;
    }
    if (m_pressed != Button::none) {
        const bool inside = m_pressedRect.contains(event->position());
        if (inside != m_pressInside) {
            m_pressInside = inside;
            repaintStill(m_pressedRect.toAlignedRect().adjusted(-8, -8, 8, 8));
        }
        return;
    }
    event->ignore();
}

void NowPlayingHero::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (m_dragging) {
        endDrag(event->position().x());
        return;
    }
    const Button pressed = std::exchange(m_pressed, Button::none);
    if (pressed == Button::none) {
        event->ignore();
        return;
    }
    repaintStill(m_pressedRect.toAlignedRect().adjusted(-8, -8, 8, 8));
    // A plain button acts when released over the place it was pressed, even if the card has
    // changed its layout meanwhile.
    if (m_pressedRect.contains(event->position()))
        activate(pressed);
}

// ---- Painting -------------------------------------------------------------------------------

QRect NowPlayingHero::scrubberRepaintRect() const
{
    if (!m_layout.hasTrack)
        return {};
    // The glow and the knob's shadow reach past the bar; the times sit under it.
    return m_layout.scrubber.united(m_layout.elapsedText).united(m_layout.durationText).toAlignedRect().adjusted(
        -16, -16, 16, 4);
}

void NowPlayingHero::repaintScrubber()
{
    const QRect rect = scrubberRepaintRect();
    if (!rect.isEmpty())
        update(rect);
}

void NowPlayingHero::repaintStill(const QRect& rect)
{
    ++m_stillGeneration;
    if (rect.isNull())
        update();
    else
        update(rect);
}

void NowPlayingHero::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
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
    if (!m_still.draw(painter, {QRectF(rect()), 0, m_stillGeneration}, QRectF(rect()), paintStill))
        paintStill(painter);
    const QRect dirty = event->rect();
    if (dirty.intersects(m_layout.bars.adjusted(-1, -1, 1, 1).toAlignedRect()))
        m_bars->paint(painter);
    if (dirty.intersects(scrubberRepaintRect()))
        paintScrubber(painter);
}

void NowPlayingHero::paintBackdrop(QPainter& painter)
{
    painter.drawImage(QPointF(0, 0), m_backdrop.image(m_nowPlaying.artwork(), m_nowPlaying.snapshot().hasTrack(),
                                                      size(), devicePixelRatioOf(painter)));
}

void NowPlayingHero::paintStillParts(QPainter& painter)
{
    const NowPlayingSnapshot& snapshot = m_nowPlaying.snapshot();
    paintThumbnail(painter);
    m_labelLine.draw(painter, m_layout.label, QStringLiteral("NOW PLAYING"), labelFont(this), white(0.6));
    m_titleLine.draw(painter, m_layout.title, snapshot.title.value_or(QString()), titleFont(this), Qt::white);
    m_artistLine.draw(painter, m_layout.artist, snapshot.artist.value_or(QString()), artistFont(this), white(0.62));
    paintTransport(painter);
}

const QImage& NowPlayingHero::thumbnailImage(double devicePixelRatio)
{
    const std::optional<QImage>& artwork = m_nowPlaying.artwork();
    const qint64 key = artwork ? artwork->cacheKey() : 0;
    if (key != m_thumbnailKey || devicePixelRatio != m_thumbnailRatio) {
        const QSizeF side(thumbnailSide, thumbnailSide);
        QImage image(QSize(std::lround(thumbnailSide * devicePixelRatio), std::lround(thumbnailSide * devicePixelRatio)),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(devicePixelRatio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame(QPointF(), side);
        if (artwork && !artwork->isNull())
            painter.drawImage(frame, scaledToFill(*artwork, side, devicePixelRatio));
        else
            painter.fillRect(frame, artGradient(frame));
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
    paintShadow(painter, continuousRoundedRect(m_layout.thumbnail, thumbnailRadius), black(0.5), 8, {0, 4});
    painter.drawImage(m_layout.thumbnail.topLeft(), thumbnailImage(devicePixelRatioOf(painter)));
}

void NowPlayingHero::paintTransport(QPainter& painter)
{
    SymbolRegistry& symbols = SymbolRegistry::shared();
    const auto pressedFade = [this](Button button) {
        return m_pressed == button && m_pressInside ? pressedOpacity : 1.0;
    };
    {
        ScopedOpacity fade(painter, pressedFade(Button::previous));
        symbols.paint(painter, m_layout.previous, "backward.fill"_symbol, sideSymbolSize, Fonts::Weight::regular,
                      Qt::white);
    }
    {
        ScopedOpacity fade(painter, pressedFade(Button::play));
        const QPainterPath disc = circle(m_layout.play);
        paintShadow(painter, disc, black(0.4), 5, {0, 2});
        painter.fillPath(disc, Qt::white);
        const SymbolName symbol = m_nowPlaying.snapshot().isPlaying ? "pause.fill"_symbol : "play.fill"_symbol;
        symbols.paint(painter, m_layout.play, symbol, playSymbolSize, Fonts::Weight::regular, Qt::black);
    }
    {
        ScopedOpacity fade(painter, pressedFade(Button::next));
        symbols.paint(painter, m_layout.next, "forward.fill"_symbol, sideSymbolSize, Fonts::Weight::regular,
                      Qt::white);
    }
}

void NowPlayingHero::paintScrubber(QPainter& painter)
{
    // The fill's glow must not spill past the card's rounded corner.
    ScopedClip card(painter, continuousRoundedRect(rect(), HeroBackdrop::cornerRadius));
    const QRectF area = m_layout.scrubber;
    const double middle = area.center().y();
    const double fraction = m_shownProgress.value();
    const double reach = std::max(0.0, area.width() * fraction);

    painter.fillPath(capsule(QRectF(area.left(), middle - trackHeight / 2, area.width(), trackHeight)), white(0.22));
    if (reach > 0) {
        const QPainterPath fill = capsule(QRectF(area.left(), middle - trackHeight / 2, reach, trackHeight));
        // A new width every second: kept, each would be drawn once.
        paintShadow(painter, fill, white(0.55), 5, {}, nullptr);
        painter.fillPath(fill, Qt::white);
    }
    const double knob = m_knobDiameter.value();
    const QPainterPath knobShape = circle(QRectF(area.left() + reach - knob / 2, middle - knob / 2, knob, knob));
    // The knob moves on with the fill, to a new place within the device's pixels.
    paintShadow(painter, knobShape, black(0.35), 2, {0, 1}, nullptr);
    painter.fillPath(knobShape, Qt::white);

    drawMonoDigits(painter, m_layout.elapsedText, elapsedLabel(), timeFont(this), white(0.55),
                   Qt::AlignLeft | Qt::AlignVCenter);
    drawMonoDigits(painter, m_layout.durationText, durationLabel(), timeFont(this), white(0.55),
                   Qt::AlignRight | Qt::AlignVCenter);
}

void NowPlayingHero::paintEmpty(QPainter& painter)
{
    SymbolRegistry& symbols = SymbolRegistry::shared();
    painter.fillPath(continuousRoundedRect(m_layout.tile, thumbnailRadius), white(0.08));
    symbols.paint(painter, m_layout.tile, "music.note"_symbol, tileSymbolSize, Fonts::Weight::regular, white(0.55));
    drawTextLine(painter, m_layout.emptyTitle, QStringLiteral("Nothing Playing"), emptyTitleFont(this), white(0.9));
    drawTextLine(painter, m_layout.emptySubtitle, QStringLiteral("Open Music or Spotify"), emptySubtitleFont(this),
                 white(0.5));
    ScopedOpacity fade(painter, m_pressed == Button::play && m_pressInside ? pressedOpacity : 1.0);
    painter.fillPath(circle(m_layout.play), Qt::white);
    symbols.paint(painter, m_layout.play, "play.fill"_symbol, openSymbolSize, Fonts::Weight::regular, Qt::black);
}
