#include "island/NowPlayingHero.h"

#include "app/IslandModel.h"
#include "app/ViewEnvironment.h"
#include "app/ViewHelpers.h"
#include "controllers/NowPlayingController.h"
#include "island/Fonts.h"
#include "island/Gradients.h"
#include "island/ImageEffects.h"
#include "island/RoundedShapes.h"
#include "island/SymbolRegistry.h"
#include "island/TextDrawing.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr double cardRadius = 15;
constexpr double widthHint = 440;

QList<QColor> artColors()
{
    return {colorFromHex(QStringLiteral("#FF9A7A")), colorFromHex(QStringLiteral("#FF5F8F")),
            colorFromHex(QStringLiteral("#B65CFF"))};
}
} // namespace

NowPlayingHero::NowPlayingHero(const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), m_nowPlaying(environment.model.nowPlaying()), m_hadTrack(hasTrack())
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&m_nowPlaying, &ObservableObject::changed, this, [this] {
        if (hasTrack() != m_hadTrack) {
            m_hadTrack = hasTrack();
            updateGeometry();
        }
        update();
    });
}

NowPlayingHero::~NowPlayingHero() = default;

bool NowPlayingHero::hasTrack() const { return m_nowPlaying.snapshot().hasTrack(); }

QSize NowPlayingHero::sizeHint() const
{
    return QSize(static_cast<int>(widthHint), static_cast<int>(hasTrack() ? playingHeight : emptyHeight));
}

QRectF NowPlayingHero::playButton() const
{
    const double side = hasTrack() ? 36 : 34;
    const double top = hasTrack() ? 9 + (46 - side) / 2 : (height() - side) / 2;
    return {width() - 11 - side, top, side, side};
}

void NowPlayingHero::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = rect();
    const QPainterPath shape = continuousRoundedRect(card, cardRadius);
    painter.setClipPath(shape);
    if (hasTrack()) {
        painter.setOpacity(0.5);
        painter.fillRect(card, topLeadingToBottomTrailingGradient(card, artColors()));
        painter.setOpacity(1);
    } else {
        painter.fillRect(card, white(0.05));
    }
    painter.fillRect(card, leadingToTrailingGradient(card, {black(0.66), black(0.34)}));
    if (hasTrack())
        paintPlaying(painter);
    else
        paintEmpty(painter);
}

void NowPlayingHero::paintPlaying(QPainter& painter)
{
    const NowPlayingSnapshot& snapshot = m_nowPlaying.snapshot();
    const QRectF thumbnail(11, 9, 46, 46);
    const QPainterPath tile = continuousRoundedRect(thumbnail, 10);
    if (const std::optional<QImage>& artwork = m_nowPlaying.artwork(); artwork && !artwork->isNull()) {
        painter.save();
        painter.setClipPath(tile, Qt::IntersectClip);
        painter.drawImage(thumbnail, scaledToFill(*artwork, thumbnail.size(), devicePixelRatioF()));
        painter.restore();
    } else {
        painter.fillPath(tile, topLeadingToBottomTrailingGradient(thumbnail, artColors()));
    }

    const QRectF play = playButton();
    const double textLeft = thumbnail.right() + 11;
    const double textWidth = play.left() - 8 - textLeft;
    drawTextLine(painter, QRectF(textLeft, 9, textWidth, 12), QStringLiteral("NOW PLAYING"),
                 Fonts::ui(9, Fonts::Weight::bold, this), white(0.6));
    drawTextLine(painter, QRectF(textLeft, 22, textWidth, 18), snapshot.title.value_or(QString()),
                 Fonts::ui(14, Fonts::Weight::bold, this), white());
    drawTextLine(painter, QRectF(textLeft, 40, textWidth, 14), snapshot.artist.value_or(QString()),
                 Fonts::ui(11, Fonts::Weight::regular, this), white(0.62));

    QPainterPath circle;
    circle.addEllipse(play);
    painter.fillPath(circle, Qt::white);
    SymbolRegistry::shared().paint(painter, play, snapshot.isPlaying ? "pause.fill"_symbol : "play.fill"_symbol, 15,
                                   Fonts::Weight::regular, Qt::black);

    const QRectF track(11, 63 + 4.5, width() - 22, 5);
    painter.fillPath(capsule(track), white(0.22));
    const QRectF times(11, 63 + 18, width() - 22, 11);
    const QFont timeFont = Fonts::ui(9, Fonts::Weight::regular, this);
    drawTextLine(painter, times, durationText(snapshot.elapsed), timeFont, white(0.55));
    drawTextLine(painter, times, durationText(snapshot.duration), timeFont, white(0.55), Qt::ElideNone,
                 Qt::AlignRight | Qt::AlignVCenter);
}

void NowPlayingHero::paintEmpty(QPainter& painter)
{
    const QRectF tile(11, (height() - 44) / 2.0, 44, 44);
    painter.fillPath(continuousRoundedRect(tile, 10), white(0.08));
    SymbolRegistry::shared().paint(painter, tile, "music.note"_symbol, 18, Fonts::Weight::regular, white(0.55));

    const QRectF play = playButton();
    const double textLeft = tile.right() + 12;
    const double textWidth = play.left() - 12 - textLeft;
    drawTextLine(painter, QRectF(textLeft, tile.top() + 5, textWidth, 18), QStringLiteral("Nothing Playing"),
                 Fonts::ui(14, Fonts::Weight::semibold, this), white(0.9));
    drawTextLine(painter, QRectF(textLeft, tile.top() + 25, textWidth, 14), QStringLiteral("Open Music or Spotify"),
                 Fonts::ui(11, Fonts::Weight::regular, this), white(0.5));

    QPainterPath circle;
    circle.addEllipse(play);
    painter.fillPath(circle, Qt::white);
    SymbolRegistry::shared().paint(painter, play, "play.fill"_symbol, 14, Fonts::Weight::regular, Qt::black);
}

void NowPlayingHero::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && playButton().contains(event->position()))
        event->accept();
    else
        QWidget::mousePressEvent(event);
}

void NowPlayingHero::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !playButton().contains(event->position())) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (hasTrack())
        m_nowPlaying.playPause();
    else
        m_nowPlaying.openPlayer();
}
