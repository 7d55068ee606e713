// The collapsed island's now-playing row: the artwork disc and the equaliser bars, on virtual
// time, drawn offscreen.

#include "controllers/NowPlayingController.h"
#include "core/FrameTicker.h"
#include "core/ReferenceDate.h"
#include "island/AnimatedBars.h"
#include "island/CollapsedArt.h"
#include "island/CollapsedContent.h"
#include "paint/Fonts.h"
#include "support/IslandTestServices.h"
#include "support/PixelProbe.h"

#include <QPaintEvent>
#include <QtTest>

#include <cmath>

namespace {

// A square image of one colour, used as artwork; the disc tests read its pixel (0, 0) back to tell
// which image the disc is showing.
QImage solid(QColor color, QSize size = QSize(40, 40))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

/// Records the rectangles a widget is asked to repaint.
class PaintRecorder : public QObject {
public:
    // Only paints that arrive after construction are recorded, so the test creates it once the
    // widget has already shown and settled.
    explicit PaintRecorder(QWidget* widget) { widget->installEventFilter(this); }
    QList<QRect> rects;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            rects.append(static_cast<QPaintEvent*>(event)->rect());
        // Returning false lets every paint still reach the widget; the recorder only observes.
        return false;
    }
};

// Each test builds its own fixture, so model, clock and row start fresh; members initialise in
// declaration order, so environment exists before content is built from it.
struct Row : IslandModelFixture {
    ViewEnvironment environment = views();
    NowPlayingController& nowPlaying = model.nowPlaying();
    CollapsedContent content{environment};

    // 280 × 34 is the collapsed island's size, the same one the layout test checks.
    Row() { content.resize(280, 34); }

    // Replaces the whole snapshot at once; passing nullopt for both title and artist gives a track
    // with nothing to show, which later tests use to take the row away.
    void play(bool playing, std::optional<QString> title = QStringLiteral("Song"),
              std::optional<QString> artist = QStringLiteral("Band"))
    {
        NowPlayingSnapshot snapshot;
        snapshot.title = std::move(title);
        snapshot.artist = std::move(artist);
        snapshot.isPlaying = playing;
        snapshot.duration = 200;
        nowPlaying.snapshot = snapshot;
    }
    /// As the controller publishes a lookup's result (nothing for a failed one).
    void publishArtwork(std::optional<QImage> image)
    {
        nowPlaying.artwork = std::move(image);
        // Bumping the token is what marks a lookup as finished; publishing nullopt with a new
        // token is a failed lookup, which must leave the old image on the disc.
        nowPlaying.artworkToken = nowPlaying.artworkToken() + 1;
    }
    void show()
    {
        content.show();
        // The bars animate only while on screen, so tests wait for a real exposure before checking
        // anything.
        QVERIFY(QTest::qWaitForWindowExposed(&content));
    }
    // Dereferences without a check: call it only while a disc exists, which the tests arrange with
    // a playing track on a shown row.
    const CollapsedArt& art() const { return *content.art(); }
    /// Lets the row's fade-in (the media presence's spring) come to rest.
    void settle() { scheduler.advance(1.5); }
};

} // namespace

class CollapsedContentTest : public QObject {
    Q_OBJECT
private slots:
    // Text in the row depends on the Inter font, so the whole case stops here if it cannot be
    // registered.
    void initTestCase() { QVERIFY(Fonts::registerInter()); }

    void rowPlacesTheDiscAndTheBarsAtItsEnds()
    {
        // Both the disc and the bars are centred on y = 17: 6.5 + 21 / 2 and 9.5 + 15 / 2. The
        // bars end at 239.5 + 22.5 = 262, 18 from the right edge, mirroring the disc's 18 from the
        // left.
        const auto row = CollapsedContent::layout(QSizeF(280, 34), true);
        QCOMPARE(row.disc, QRectF(18, 6.5, 21, 21));
        QCOMPARE(row.bars, QRectF(239.5, 9.5, 22.5, 15));
        QVERIFY(CollapsedContent::layout(QSizeF(280, 34), false).disc.isEmpty());
        QCOMPARE(AnimatedBars::collapsedStyle.size(), QSizeF(22.5, 15));
        QCOMPARE(AnimatedBars::cardStyle.size(), QSizeF(11.5, 11));
    }

    void barHeightsFollowTheirPhase_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<QList<double>>("heights");
        // Each bar's height is 15 × (|sin(0.7 i + 3t)| × 0.72 + 0.28), so it ranges from 4.2 to
        // 15; bar 0 at t = 0 has sin 0 = 0 and is 4.2 tall. A paused bar is a flat 4.5, which is
        // 0.3 of 15.
        const auto playingAt = [](double t) {
            QList<double> heights;
            for (int i = 0; i < 5; ++i)
                heights << 15 * (std::abs(std::sin(0.7 * i + 3 * t)) * 0.72 + 0.28);
            return heights;
        };
        QTest::newRow("paused") << 12.0 << false << QList<double>(5, 4.5);
        QTest::newRow("playing at 0") << 0.0 << true << playingAt(0);
        // A sixth of π later every bar has moved a quarter turn of its own.
        QTest::newRow("playing at π/6") << M_PI / 6 << true << playingAt(M_PI / 6);
        // The 1e-9 tolerance still holds at this large t, so the row's phase must come out of the
        // same formula as the expected one.
        QTest::newRow("playing at the reference time of 2026") << 788961600.0 << true << playingAt(788961600.0);
    }
    void barHeightsFollowTheirPhase()
    {
        QFETCH(double, t);
        QFETCH(bool, playing);
        QFETCH(QList<double>, heights);
        // Bars sit 5 apart, so the last starts at 20 and leaves 2.5 of the 22.5 frame for its
        // width.
        const QRectF frame(0, 0, 22.5, 15);
        const QList<QRectF> bars = AnimatedBars::barRects(AnimatedBars::collapsedStyle, frame, t, playing);
        QCOMPARE(bars.size(), 5);
        for (int i = 0; i < 5; ++i) {
            QVERIFY2(std::abs(bars[i].height() - heights[i]) < 1e-9, qPrintable(QString::number(i)));
            QCOMPARE(bars[i].center().y(), 7.5); // squashed about the middle, not from a baseline
            QCOMPARE(bars[i].left(), i * 5.0);
        }
    }

    void playingBarsStayBetweenTheirBounds()
    {
        // About 230 samples over 3 seconds, several periods of |sin(3t)|; the bounds are the
        // formula's 4.2 and 15.
        for (double t = 0; t < 3; t += 0.013) {
            for (const QRectF& bar : AnimatedBars::barRects(AnimatedBars::collapsedStyle, {0, 0, 22.5, 15}, t, true)) {
                QVERIFY(bar.height() >= 4.2 - 1e-9);
                QVERIFY(bar.height() <= 15 + 1e-9);
            }
        }
    }

    void drawnBarsHaveTheirHeightsNow()
    {
        Row f;
        f.play(true);
        f.show();
        f.settle();
        // Rendered at scale 4, so each device pixel is a quarter of a point.
        const QImage image = PixelProbe::render(f.content, 4);
        // The heights are expected at the same virtual instant the row was drawn for, so nothing
        // advances between render and this call.
        const double t = referenceNow(f.scheduler);
        const QRectF frame = f.content.bars().rect();
        const QList<QRectF> bars = AnimatedBars::barRects(AnimatedBars::collapsedStyle, frame, t, true);
        for (const QRectF& bar : bars) {
            // A column down the middle of the bar: its lit pixels are the bar's height.
            const QRectF column(std::floor(bar.center().x() * 4) / 4, frame.top() - 1, 0.25, frame.height() + 2);
            // Alpha 128 counts pixels at least half covered; dividing by 4 turns device pixels
            // back into points, and the ±0.5 allows for antialiased ends.
            const double lit = PixelProbe::opaqueCount(image, column, 128) / 4.0;
            QVERIFY2(std::abs(lit - bar.height()) <= 0.5, qPrintable(QStringLiteral("%1 vs %2").arg(lit).arg(bar.height())));
            QVERIFY(PixelProbe::at(image, bar.center()).alpha() > 230); // white 0.95
        }
        // A paused bar is 4.5 tall about the frame's middle, so the frame's centre lies inside
        // one.
        f.play(false);
        const QImage paused = PixelProbe::render(f.content, 4);
        const QColor dim = PixelProbe::at(paused, frame.center());
        QVERIFY2(std::abs(dim.alpha() - 102) <= 3, qPrintable(QString::number(dim.alpha()))); // white 0.4
    }

    void barsAnimateOnlyWhilePlayingAndOnScreen()
    {
        Row f;
        f.play(false);
        f.show();
        f.settle();
        QVERIFY(!f.content.bars().isAnimating());
        QCOMPARE(f.scheduler.frameTicker().isRunning(), false); // a paused row does no periodic work
        // Starting play must start the bars at once, without the clock moving.
        f.play(true);
        QVERIFY(f.content.bars().isAnimating());
        // Hiding alone, with the track still playing, stops both the bars and the shared frame
        // ticker.
        f.content.hide();
        QVERIFY(!f.content.bars().isAnimating());
        QVERIFY(!f.scheduler.frameTicker().isRunning());
        f.show();
        QVERIFY(f.content.bars().isAnimating());
        f.play(false, std::nullopt, std::nullopt);
        QVERIFY(!f.content.bars().isAnimating());
    }

    void barsRepaintOnlyTheirOwnRectangle()
    {
        Row f;
        f.play(true); // no artwork: the disc stands still
        f.show();
        f.settle();
        // Flushes the paints from showing and settling so that only animation frames are recorded.
        QCoreApplication::processEvents();
        PaintRecorder recorder(&f.content);
        for (int i = 0; i < 5; ++i) {
            // Five bar periods must give at least three repaints, leaving room for updates the
            // event loop merges.
            f.scheduler.advance(AnimatedBars::period);
            QCoreApplication::processEvents();
        }
        QVERIFY(recorder.rects.size() >= 3);
        // One pixel of slack on each side covers antialiased edges past the aligned rectangle of
        // the fractional bar frame.
        const QRect allowed = f.content.bars().rect().toAlignedRect().adjusted(-1, -1, 1, 1);
        for (const QRect& rect : std::as_const(recorder.rects))
            QVERIFY2(allowed.contains(rect), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y())
                                                           .arg(rect.width()).arg(rect.height())));
    }

    void discTurnsAtThirtySixDegreesASecond()
    {
        Row f;
        f.publishArtwork(solid(Qt::red));
        f.play(true);
        f.show();
        QVERIFY(f.art().isSpinning());
        QCOMPARE(f.art().angle(), 0.0);
        // At 36° a second, 2.5 s gives 90°.
        f.scheduler.advance(2.5);
        QCOMPARE(f.art().angle(), 90.0);
    }

    void pauseHoldsTheAngleAndResumeGoesOnFromIt()
    {
        Row f;
        f.publishArtwork(solid(Qt::red));
        f.play(true);
        f.show();
        f.scheduler.advance(5);
        f.play(false);
        QVERIFY(!f.art().isSpinning());
        // Five seconds of play gave 180°; the seven paused seconds add nothing.
        f.scheduler.advance(7);
        QCOMPARE(f.art().angle(), 180.0);
        f.play(true);
        QCOMPARE(f.art().angle(), 180.0);
        f.scheduler.advance(1);
        // One more second of play adds 36° to the held 180°.
        QCOMPARE(f.art().angle(), 216.0);
    }

    void discWithoutAnImageDoesNotTurn()
    {
        Row f;
        f.play(true);
        f.show();
        f.settle();
        QVERIFY(!f.art().isSpinning());
        QVERIFY(!f.art().shownImage());
        // The gradient fills the disc.
        const QImage image = PixelProbe::render(f.content);
        // The disc's centre: 18 + 10.5 by 6.5 + 10.5.
        const QColor centre = PixelProbe::at(image, QPointF(28.5, 17));
        QVERIFY2(centre.red() > 200 && centre.green() < 140, qPrintable(centre.name()));
    }

    void secondArtworkFadesInAtTheSameAngle()
    {
        Row f;
        f.publishArtwork(solid(Qt::red));
        f.play(true);
        f.show();
        f.scheduler.advance(1);
        f.publishArtwork(solid(Qt::blue));
        // New artwork replaces the shown image at once and fades it in from zero.
        QCOMPARE(f.art().opacity(), 0.0);
        QCOMPARE(f.art().shownImage()->pixelColor(0, 0), QColor(Qt::blue));
        QCOMPARE(f.art().angle(), 36.0); // not reset
        f.scheduler.advance(0.2);
        QVERIFY(f.art().opacity() > 0.3 && f.art().opacity() < 0.7);
        f.scheduler.advance(0.2);
        QCOMPARE(f.art().opacity(), 1.0);
        // The fade lasts 0.4 s, and the disc kept turning through it: 36° + 0.4 × 36° = 50.4°.
        QVERIFY(std::abs(f.art().angle() - 50.4) < 1e-9);
    }

    void failedArtworkKeepsTheImageShown()
    {
        Row f;
        f.publishArtwork(solid(Qt::red));
        f.play(true);
        f.show();
        f.settle();
        f.publishArtwork(std::nullopt);
        QVERIFY(f.art().shownImage());
        QCOMPARE(f.art().shownImage()->pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(f.art().opacity(), 1.0);
        const QImage image = PixelProbe::render(f.content);
        QVERIFY(PixelProbe::isReddish(PixelProbe::at(image, QPointF(28.5, 17))));
    }

    void rowComingBackStartsTheDiscAtZero()
    {
        Row f;
        f.publishArtwork(solid(Qt::red));
        f.play(true);
        f.show();
        f.scheduler.advance(3);
        // Three seconds at 36° a second.
        QCOMPARE(f.art().angle(), 108.0);
        f.content.hide(); // the HUD, a banner or the expanded panel takes the island
        // Hiding drops the disc entirely, so its angle cannot carry over.
        QVERIFY(!f.content.art());
        f.scheduler.advance(2);
        f.show();
        // A fresh disc starts at zero even though five seconds have passed since the first one
        // started.
        QCOMPARE(f.art().angle(), 0.0);
        QVERIFY(f.art().shownImage());
        QCOMPARE(f.art().opacity(), 1.0);
    }

    void trackAppearingBringsANewDisc()
    {
        Row f;
        f.show();
        // No track yet, so there is no disc to hold the artwork.
        QVERIFY(!f.content.art());
        f.publishArtwork(solid(Qt::red));
        f.play(true);
        QVERIFY(f.content.art());
        QCOMPARE(f.art().angle(), 0.0);
        QVERIFY(f.art().shownImage()); // takes the artwork of that moment
    }

    void withoutTitleOrArtistNothingIsDrawn()
    {
        Row f;
        f.publishArtwork(solid(Qt::red));
        f.play(true, std::nullopt, std::nullopt);
        f.show();
        const QImage image = PixelProbe::render(f.content);
        // Threshold 1 counts any pixel that is not fully transparent, so the row must draw nothing
        // at all.
        QCOMPARE(PixelProbe::opaqueCount(image, QRectF(0, 0, 280, 34), 1), 0);
        QVERIFY(!f.content.bars().isAnimating());
        QVERIFY(!f.content.art());
    }

    void rowFadesOutWithTheMediaPresence()
    {
        Row f;
        f.play(true);
        f.show();
        f.settle();
        QCOMPARE(f.content.rowOpacity(), 1.0);
        f.play(false, std::nullopt, std::nullopt); // the model takes the presence away with its spring
        QVERIFY(f.content.rowOpacity() > 0.9);
        // About midway through the fade: still drawn, but neither full nor gone.
        f.scheduler.advance(0.15);
        const double midway = f.content.rowOpacity();
        QVERIFY2(midway > 0.05 && midway < 0.9, qPrintable(QString::number(midway)));
        QVERIFY(PixelProbe::opaqueCount(PixelProbe::render(f.content), QRectF(0, 0, 280, 34)) > 0);
        f.scheduler.advance(2);
        QCOMPARE(f.content.rowOpacity(), 0.0);
        QCOMPARE(PixelProbe::opaqueCount(PixelProbe::render(f.content), QRectF(0, 0, 280, 34), 1), 0);
    }
};

QTEST_MAIN(CollapsedContentTest)
#include "tst_collapsedcontent.moc"
