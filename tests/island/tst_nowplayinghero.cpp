// The now-playing card: its layout, position, progress bar and buttons, on virtual time, drawn
// offscreen.

// The pointer reaches the card through its window, as a real one does, so that a press lands on
// the control beneath it.
#define QTEST_QPA_MOUSE_HANDLING

#include "controllers/NowPlayingController.h"
#include "island/AnimatedBars.h"
#include "island/NowPlayingHero.h"
#include "island/NowPlayingScrubber.h"
#include "island/TransportButton.h"
#include "paint/BlurCache.h"
#include "paint/Fonts.h"
#include "paint/TextDrawing.h"
#include "platform/PlayerScripts.h"
#include "support/IslandTestServices.h"
#include "support/PartialRepaint.h"
#include "support/PixelProbe.h"

#include <QAccessible>
#include <QtTest>

namespace {

// Fills one image of a single colour, by default 80×80 in premultiplied ARGB, so that any pixel of
// a thumbnail drawn from it shows that exact colour and its blur tints the backdrop with it.
QImage solid(QColor color, QSize size = QSize(80, 80))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// Members are built in declaration order, so the environment must come before the hero that is
// built from it. The controller is the model's own, which means setting its snapshot is what the
// hero sees.
struct Card : IslandModelFixture {
    ViewEnvironment environment = views();
    NowPlayingController& nowPlaying = model.nowPlaying();
    NowPlayingHero hero{environment};

    /// A card whose progress bar is `barWidth` wide (the card pads it by 11 on each side).
    explicit Card(int barWidth = 418) { hero.resize(barWidth + 22, 100); }

    // Each call builds a whole new snapshot, so any field left out goes back to its default:
    // elapsed 30, duration 200, "Song" by "Band". Passing nullopt for both texts, with 0 and 0,
    // gives the card with no track.
    void play(bool playing, double elapsed = 30, double duration = 200,
              std::optional<QString> title = QStringLiteral("Song"), std::optional<QString> artist = QStringLiteral("Band"))
    {
        NowPlayingSnapshot snapshot;
        snapshot.title = std::move(title);
        snapshot.artist = std::move(artist);
        snapshot.isPlaying = playing;
        snapshot.elapsed = elapsed;
        snapshot.duration = duration;
        nowPlaying.snapshot = snapshot;
    }
    // The hero is shown as its own top-level window. Waiting for it to be exposed lets the
    // window-routed mouse events reach the control under the pointer.
    void show()
    {
        hero.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hero));
    }
    /// The pointer on the progress bar at `x` from its leading edge.
    QPoint onBar(double x) const
    {
        // The bar's rectangle comes from the current layout, in card coordinates. With Card(300)
        // the bar starts at 11, so onBar(100) is (111, bar middle) after rounding.
        const QRectF bar = hero.currentLayout().scrubber;
        return QPointF(bar.left() + x, bar.center().y()).toPoint();
    }
    // Waits up to 5000 ms for the fake script queue to go idle, then returns whatever scripts the
    // fake runner holds. One test empties it first with clearScripts.
    QStringList sentScripts()
    {
        fakes.playerScripts.waitForIdle(5000);
        return fakes.playerRunner.scripts();
    }
};

// A plain substring match over every script. It only tells that the word appears somewhere, not in
// which script or how often.
bool mentions(const QStringList& scripts, const QString& word)
{
    return std::any_of(scripts.begin(), scripts.end(), [&](const QString& s) { return s.contains(word); });
}

} // namespace

// Each case builds its own Card, so the model, the fakes and virtual time start afresh. Time moves
// only when a case calls scheduler.advance.
class NowPlayingHeroTest : public QObject {
    Q_OBJECT
private slots:
    // Registering the font before any case keeps text widths, layouts and pixel counts the same on
    // every machine. If it fails, the whole run fails here.
    void initTestCase() { QVERIFY(Fonts::registerInter()); }

    // The snapshot is always taken at 30 s, and the age is then added on virtual time. Playing
    // gives 30 + 12.4 = 42.4, shown as 0:42, with a fill of 42.4/200 = 0.212. Long past the end,
    // the position is clamped to the 200 s duration, giving 3:20 and a fill of 1. Paused, it stays
    // at 30, with a fill of 0.15. With no duration it still runs on to 42.4, but the trailing
    // label reads 0:00 and the fill is 0.
    void positionMovesOnWhilePlaying_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::addColumn<double>("age");
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("position");
        QTest::addColumn<QString>("leading");
        QTest::addColumn<QString>("trailing");
        QTest::addColumn<double>("fill");
        QTest::newRow("playing") << true << 12.4 << 200.0 << 42.4 << "0:42" << "3:20" << 0.212;
        QTest::newRow("playing long past the end") << true << 5000.0 << 200.0 << 200.0 << "3:20" << "3:20" << 1.0;
        QTest::newRow("paused") << false << 12.4 << 200.0 << 30.0 << "0:30" << "3:20" << 0.15;
        QTest::newRow("no duration") << true << 12.4 << 0.0 << 42.4 << "0:42" << "0:00" << 0.0;
    }
    void positionMovesOnWhilePlaying()
    {
        QFETCH(bool, playing);
        QFETCH(double, age);
        QFETCH(double, duration);
        QFETCH(double, position);
        QFETCH(QString, leading);
        QFETCH(QString, trailing);
        QFETCH(double, fill);
        Card f;
        f.play(playing, 30, duration);
        f.scheduler.advance(age);
        // The position is a floating sum of the stored elapsed and the virtual age, so it is
        // compared within 1e-9 rather than exactly.
        QVERIFY(std::abs(f.hero.elapsedNow() - position) < 1e-9);
        QCOMPARE(f.hero.elapsedLabel(), leading);
        QCOMPARE(f.hero.durationLabel(), trailing);
        QVERIFY(std::abs(NowPlayingScrubber::progress(f.hero.elapsedNow(), duration) - fill) < 1e-9);
    }

    // A playing snapshot at 10 s, with the two times 100 and 95, gives 10 − 5 = 5. The position
    // goes below the stored elapsed instead of stopping at it.
    void positionBeforeTheRefreshHasNoLowerBound()
    {
        NowPlayingSnapshot snapshot;
        snapshot.isPlaying = true;
        snapshot.elapsed = 10;
        snapshot.duration = 200;
        QCOMPARE(NowPlayingHero::elapsedAt(snapshot, 100, 95), 5.0);
    }

    // The natural height depends only on whether there is a track: about 100 points with one and
    // 66 without. heightForWidth and sizeHint round it up to whole pixels.
    void cardHeightIsItsOwn()
    {
        const double playing = NowPlayingHero::naturalHeight(true);
        const double empty = NowPlayingHero::naturalHeight(false);
        QVERIFY2(std::abs(playing - 100) <= 3, qPrintable(QString::number(playing)));
        QVERIFY2(std::abs(empty - 66) <= 1, qPrintable(QString::number(empty)));

        Card f;
        f.play(false, 0, 0, std::nullopt, std::nullopt);
        QCOMPARE(f.hero.heightForWidth(440), int(std::ceil(empty)));
        f.play(true);
        QCOMPARE(f.hero.heightForWidth(440), int(std::ceil(playing)));
        QCOMPARE(f.hero.sizeHint(), QSize(440, int(std::ceil(playing))));
    }

    // At width 440 the card keeps an 11-point margin. The thumbnail is at (11, 9), so its centre y
    // is 32, and the 36-point play button is centred on that same y. Next ends at 440 − 11 = 429.
    // The bar spans 11 to 429, which is 418 wide. The title starts at the thumbnail's right edge,
    // 57, plus 11, which is 68.
    void playingLayoutKeepsTheButtonsClearOfTheTexts()
    {
        const auto l = NowPlayingHero::layout(true, 440);
        QCOMPARE(l.thumbnail, QRectF(11, 9, 46, 46));
        QCOMPARE(l.next.right(), 429.0);
        QCOMPARE(l.play.size(), QSizeF(36, 36));
        QCOMPARE(l.play.center().y(), l.thumbnail.center().y());
        QCOMPARE(l.scrubber, QRectF(11, 63, 418, 14));
        QCOMPARE(l.title.left(), 68.0);
        QVERIFY(l.title.right() <= l.previous.left() - 11);
        QVERIFY(l.artist.right() <= l.previous.left() - 11);
        QVERIFY(l.bars.size() == AnimatedBars::cardStyle.size());
        QCOMPARE(l.label.left(), l.bars.right() + 6);
        // Narrower cards give way in the texts, never in the buttons or the thumbnail.
        const auto narrow = NowPlayingHero::layout(true, 200);
        // At width 200 the fixed-size controls keep their sizes. Only the title width shrinks, and
        // it may reach zero but never overlap previous.
        QCOMPARE(narrow.play.size(), QSizeF(36, 36));
        QCOMPARE(narrow.thumbnail.size(), QSizeF(46, 46));
        QVERIFY(narrow.title.width() >= 0 && narrow.title.right() <= narrow.previous.left());
    }

    // Each text is 300 wide letters, far more than fits before the buttons. At least 51 light
    // pixels in the title rectangle show that the text is drawn at all.
    void longTitleEndsBeforeTheButtons()
    {
        Card f;
        f.play(true, 30, 200, QString(300, QLatin1Char('W')), QString(300, QLatin1Char('M')));
        f.show();
        const QImage image = PixelProbe::render(f.hero, 2);
        const auto& l = f.hero.currentLayout();
        QVERIFY(PixelProbe::count(image, l.title, [](QColor c) { return c.lightness() > 200; }) > 50);
        // Between the texts and the previous button only the backdrop shows.
        const QRectF gap(l.title.right() + 1, l.title.top(), l.previous.left() - l.title.right() - 2,
                         l.artist.bottom() - l.title.top());
        // The gap is taken one pixel in from each side, so antialiasing at the edges does not
        // count. Any pixel lighter than 120 there would be text running under the buttons.
        QCOMPARE(PixelProbe::count(image, gap, [](QColor c) { return c.lightness() > 120; }), 0);
    }

    // The title carries a font colour tag and a newline. The artist carries a right-to-left
    // override, an image tag and a paragraph separator.
    void outsideTextIsDrawnAsPlainTextOnOneLine()
    {
        Card f;
        // A blue backdrop, so red can only come from obeyed markup.
        f.nowPlaying.artwork = solid(Qt::blue);
        f.nowPlaying.artworkToken = 1;
        f.play(true, 30, 200, QStringLiteral("<font color=\"#ff0000\">Red</font>\nsecond line"),
               QStringLiteral("\u202Eevil<img src=\"x\">\u2029more"));
        f.show();
        const QImage image = PixelProbe::render(f.hero, 2);
        const auto& l = f.hero.currentLayout();
        // No markup was obeyed: nothing red, and the texts stay in their lines.
        QCOMPARE(PixelProbe::count(image, QRectF(QPointF(), f.hero.size()), PixelProbe::isReddish), 0);
        QVERIFY(PixelProbe::count(image, l.title, [](QColor c) { return c.lightness() > 200; }) > 50);
        // This band lies between the artist line and the bar. A second line made by the newline or
        // the paragraph separator would show as light pixels there.
        const QRectF belowArtist(l.title.left(), l.artist.bottom() + 0.5, l.title.width(),
                                 l.scrubber.top() - l.artist.bottom() - 1);
        QCOMPARE(PixelProbe::count(image, belowArtist, [](QColor c) { return c.lightness() > 150; }), 0);
    }

    // A player's title or artist draws as it is stored: direction controls do nothing, and a
    // title of a megabyte, or of one letter under a hundred thousand marks, is cut to what the
    // line can show, with an ellipsis, before it is laid out.
    void hostileTitlesDrawBoundedAndInStoredOrder_data()
    {
        // Rows with an expected text check it exactly. An empty expected text means the line is
        // too long and must be cut.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("asStored"); // empty: cut with an ellipsis
        QTest::addColumn<QString>("artistAsStored");
        // The isolate and embedding controls are dropped, so the artist reads "Band of Two" in
        // stored order.
        QTest::newRow("override") << QStringLiteral("abc\u202ETXT.exe")
                                  << QStringLiteral("\u2067Band\u2069 \u202Bof Two") << "abcTXT.exe"
                                  << "Band of Two";
        // 1 << 20 is 1,048,576 letters. The artist is 500,000 copies of an override plus "x", one
        // million characters, so both texts are cut.
        QTest::newRow("a megabyte") << QString(1 << 20, u'W') << QStringLiteral("\u202Dx").repeated(500000) << QString()
                                    << QString();
        // One letter carries 100,000 combining acute accents. Only the title is cut; the artist
        // stays as stored.
        QTest::newRow("marks") << "Z" + QString(100000, QChar(0x0301)) << "Band" << QString() << "Band";
    }
    // The drawn texts are compared, at ratio 2, with those of a card given only what was shown.
    // Equal pixels mean the dropped controls changed nothing.
    void hostileTitlesDrawBoundedAndInStoredOrder()
    {
        QFETCH(QString, title);
        QFETCH(QString, artist);
        QFETCH(QString, asStored);
        QFETCH(QString, artistAsStored);
        Card f;
        f.play(true, 30, 200, title, artist);
        f.show();
        const QImage image = PixelProbe::render(f.hero, 2);
        const QString shown = f.hero.titleLine().shown();
        if (!asStored.isEmpty()) {
            QCOMPARE(shown, asStored);
        } else {
            // A cut text ends in U+2026 and, without it, is a prefix of the stored title. The +1
            // in the size bound leaves room for that ellipsis.
            QVERIFY2(shown.endsWith(QChar(0x2026)) && title.startsWith(shown.chopped(1)), qPrintable(shown.left(20)));
            QVERIFY(shown.size() <= TextBound::line().characters + 1);
        }
        // The same pixels as the texts without what is not drawn.
        Card plain;
        // Without an expected artist, drawnText(artist) stands for what the card should draw from
        // the raw artist.
        plain.play(true, 30, 200, shown, artistAsStored.isEmpty() ? drawnText(artist) : artistAsStored);
        plain.show();
        const QImage expected = PixelProbe::render(plain.hero, 2);
        const auto& l = f.hero.currentLayout();
        for (const QRectF& text : {l.title, l.artist}) {
            // Layout rectangles are in points, so they are doubled to reach device pixels at ratio
            // 2. They are then widened to whole pixels before copying.
            const QRect pixels = QRectF(text.topLeft() * 2, text.size() * 2).toAlignedRect();
            QCOMPARE(image.copy(pixels), expected.copy(pixels));
        }
    }

    // A 300-wide bar over a 200 s track. Pressing at 100 gives 1/3, within 0.001/200 = 5e-6, the
    // size of one millisecond step. Moving to 150 gives 0.5, which is 100 s, or 1:40. Releasing
    // seeks to 100, and a script carrying "100" goes out. One virtual second later the fill stands
    // at 101/200.
    void dragOnTheBarShowsAndSeeksThePosition()
    {
        Card f(300);
        f.play(true, 30, 200);
        f.show();
        QTest::mousePress(&f.hero, Qt::LeftButton, {}, f.onBar(100));
        // The bar counts in milliseconds.
        QVERIFY(f.hero.dragFraction() && std::abs(*f.hero.dragFraction() - 1.0 / 3) < 0.001 / 200);
        QTest::mouseMove(&f.hero, f.onBar(150));
        QCOMPARE(f.hero.dragFraction(), std::optional(0.5));
        QCOMPARE(f.hero.elapsedLabel(), QStringLiteral("1:40"));
        QCOMPARE(f.hero.shownProgress(), 0.5); // follows the pointer at once
        QTest::mouseRelease(&f.hero, Qt::LeftButton, {}, f.onBar(150));
        QVERIFY(!f.hero.dragFraction());
        QCOMPARE(f.nowPlaying.snapshot().elapsed, 100.0);
        QVERIFY(mentions(f.sentScripts(), QStringLiteral("100")));
        // The bar stays where it was let go and goes on from there.
        f.scheduler.advance(1);
        QVERIFY(std::abs(f.hero.shownProgress() - 101.0 / 200) < 1e-9);
    }

    // Positions are clamped to the bar's ends. −40 gives 0, and 360, past the 300-wide end, gives
    // 1, which is a 200 s seek.
    void dragBeyondTheEndsStopsThere_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<double>("seek");
        QTest::newRow("before the start") << -40 << 0.0 << 0.0;
        QTest::newRow("past the end") << 360 << 1.0 << 200.0;
    }
    // Paused, so that the seek target is not pushed on by any elapsed time.
    void dragBeyondTheEndsStopsThere()
    {
        QFETCH(int, x);
        QFETCH(double, fraction);
        QFETCH(double, seek);
        Card f(300);
        f.play(false, 30, 200);
        f.show();
        QTest::mousePress(&f.hero, Qt::LeftButton, {}, f.onBar(150));
        QTest::mouseMove(&f.hero, f.onBar(x));
        QCOMPARE(f.hero.dragFraction(), std::optional(fraction));
        QTest::mouseRelease(&f.hero, Qt::LeftButton, {}, f.onBar(x));
        QCOMPARE(f.nowPlaying.snapshot().elapsed, seek);
    }

    // A click alone seeks. 60 of 300 is 0.2 of 200 s, which is 40 s.
    void pressWithoutMovingSeeks()
    {
        Card f(300);
        f.play(false, 30, 200);
        f.show();
        QTest::mouseClick(&f.hero, Qt::LeftButton, {}, f.onBar(60));
        QCOMPARE(f.nowPlaying.snapshot().elapsed, 40.0);
    }

    // Any scripts sent while showing are cleared first. Then with a duration of 0, a press gives
    // no fraction, the release seeks nothing, no script is sent and the fill stays 0.
    void withoutADurationNothingIsDraggedOrSought()
    {
        Card f(300);
        f.play(true, 30, 0);
        f.show();
        f.fakes.playerScripts.waitForIdle(5000);
        f.fakes.playerRunner.clearScripts();
        QTest::mousePress(&f.hero, Qt::LeftButton, {}, f.onBar(150));
        QVERIFY(!f.hero.dragFraction());
        QCOMPARE(f.hero.durationLabel(), QStringLiteral("0:00"));
        QTest::mouseRelease(&f.hero, Qt::LeftButton, {}, f.onBar(150));
        QCOMPARE(f.nowPlaying.snapshot().elapsed, 30.0);
        QCOMPARE(f.sentScripts(), QStringList());
        QCOMPARE(f.hero.shownProgress(), 0.0);
    }

    // The arguments give 75 / 300 = 0.25, so the third is the bar's width. A width of 0 or −3, or
    // a NaN position, gives no fraction instead of a division by zero or a NaN seek.
    void barOfNoWidthGivesNoFraction()
    {
        QCOMPARE(NowPlayingScrubber::dragFractionAt(5, 0, 0, 200), std::nullopt);
        QCOMPARE(NowPlayingScrubber::dragFractionAt(5, 0, -3, 200), std::nullopt);
        QCOMPARE(NowPlayingScrubber::dragFractionAt(qQNaN(), 0, 300, 200), std::nullopt);
        QCOMPARE(NowPlayingScrubber::dragFractionAt(75, 0, 300, 200), std::optional(0.25));

        // A card 22 wide is all padding, so its bar has no width at all.
        Card f(0); // a card squeezed to its padding: the bar has no width at all
        f.play(false, 30, 200);
        f.show();
        QTest::mouseClick(&f.hero, Qt::LeftButton, {}, f.onBar(0));
        QVERIFY(!f.hero.dragFraction());
        QCOMPARE(f.nowPlaying.snapshot().elapsed, 30.0);
    }

    // The knob is 9 at rest and 12 while held. Halfway through the 0.15 s glide, at 0.075 s, an
    // ease-out has covered more than half the way. The knob is then between 10.5 (the linear
    // midpoint) and 12, and the fill is between 0.25 and 0.5. By 0.175 s both have settled, and
    // 0.2 s after release the knob is back to 9.
    void knobGrowsAndShrinksWithTheDrag()
    {
        Card f(300);
        f.play(false, 0, 200);
        f.show();
        QCOMPARE(f.hero.knobDiameter(), 9.0);
        QTest::mousePress(&f.hero, Qt::LeftButton, {}, f.onBar(150));
        // Fill and knob glide to the pressed place along an ease-out of 0.15 s.
        QCOMPARE(f.hero.shownProgress(), 0.0);
        f.scheduler.advance(0.075);
        QVERIFY(f.hero.knobDiameter() > 10.5 && f.hero.knobDiameter() < 12);
        QVERIFY(f.hero.shownProgress() > 0.25 && f.hero.shownProgress() < 0.5);
        f.scheduler.advance(0.1);
        QCOMPARE(f.hero.knobDiameter(), 12.0);
        QCOMPARE(f.hero.shownProgress(), 0.5);
        QTest::mouseRelease(&f.hero, Qt::LeftButton, {}, f.onBar(150));
        f.scheduler.advance(0.2);
        QCOMPARE(f.hero.knobDiameter(), 9.0);
    }

    // Next and previous only send scripts. Play also flips isPlaying at once, and none of the
    // three opens or launches anything.
    void buttonsCommandThePlayer()
    {
        Card f;
        f.play(true);
        f.show();
        const auto& l = f.hero.currentLayout();
        QTest::mouseClick(&f.hero, Qt::LeftButton, {}, l.next.center().toPoint());
        QTest::mouseClick(&f.hero, Qt::LeftButton, {}, l.previous.center().toPoint());
        const QStringList scripts = f.sentScripts();
        QVERIFY(mentions(scripts, PlayerScripts::nextTrackWord));
        QVERIFY(mentions(scripts, PlayerScripts::previousTrackWord));
        QTest::mouseClick(&f.hero, Qt::LeftButton, {}, l.play.center().toPoint());
        QVERIFY(!f.nowPlaying.snapshot().isPlaying);
        QVERIFY(mentions(f.sentScripts(), PlayerScripts::playPauseWord));
        QVERIFY(f.fakes.workspace.launched.isEmpty() && f.fakes.workspace.openedUrls.isEmpty());
        // Released away from the button: nothing.
        QTest::mousePress(&f.hero, Qt::LeftButton, {}, l.play.center().toPoint());
        QTest::mouseRelease(&f.hero, Qt::LeftButton, {}, l.play.center().toPoint() + QPoint(60, 0));
        QVERIFY(!f.nowPlaying.snapshot().isPlaying);
    }

    // Each control has an accessible name and takes focus only from Tab, never from a click. The
    // play button's name says what it would do: "Pause" while playing, "Play" when paused.
    void controlsAreNamedAndTakeNoFocusFromAClick()
    {
        Card f;
        f.play(true);
        f.show();
        const auto nameOf = [](QWidget* control) {
            return QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name);
        };
        const QList<std::pair<QWidget*, QString>> controls{{f.hero.previousButton(), QStringLiteral("Previous")},
                                                           {f.hero.playButton(), QStringLiteral("Pause")},
                                                           {f.hero.nextButton(), QStringLiteral("Next")},
                                                           {f.hero.scrubber(), QStringLiteral("Position")}};
        for (const auto& [control, name] : controls) {
            QCOMPARE(nameOf(control), name);
            QCOMPARE(control->focusPolicy(), Qt::TabFocus);
        }
        // The play button's name follows the player.
        f.play(false);
        QCOMPARE(nameOf(f.hero.playButton()), QStringLiteral("Play"));
        // The window may have handed the focus to its first control on showing; a click moves it nowhere.
        if (QWidget* focused = f.hero.focusWidget())
            focused->clearFocus();
        const auto& l = f.hero.currentLayout();
        QTest::mouseClick(&f.hero, Qt::LeftButton, {}, l.next.center().toPoint());
        QTest::mouseClick(&f.hero, Qt::LeftButton, {}, f.onBar(40));
        QCOMPARE(f.hero.focusWidget(), nullptr);
    }

    // The highlight is set to pure magenta, so ring pixels can be counted by colour. They are
    // counted within 4 points around each control.
    void keyboardFocusShowsTheRingAndAClickDoesNot()
    {
        Card f;
        f.play(true);
        QPalette accent = f.hero.palette();
        accent.setColor(QPalette::Highlight, QColor(255, 0, 255));
        f.hero.setPalette(accent);
        f.show();
        f.hero.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.hero));
        // Activating the window handed its first control the focus, silently.
        if (QWidget* focused = f.hero.focusWidget())
            focused->clearFocus();
        const auto ringPixels = [&](QWidget* control) {
            const QImage image = PixelProbe::render(f.hero);
            const QRectF area =
                QRectF(control->mapTo(&f.hero, QPointF(0, 0)), QSizeF(control->size())).adjusted(-4, -4, 4, 4);
            return PixelProbe::count(image, area, [](QColor c) {
                return c.red() > 200 && c.green() < 80 && c.blue() > 200;
            });
        };
        const QList<QWidget*> controls{f.hero.previousButton(), f.hero.playButton(), f.hero.nextButton(),
                                       f.hero.scrubber()};
        // More than 20 magenta pixels with focus from Tab. None without focus, and none when the
        // focus comes from the mouse.
        for (QWidget* control : controls) {
            control->setFocus(Qt::TabFocusReason);
            QVERIFY2(ringPixels(control) > 20, qPrintable(control->accessibleName()));
            control->clearFocus();
            QCOMPARE(ringPixels(control), 0);
            // Focus that did not come from the keyboard shows none.
            control->setFocus(Qt::MouseFocusReason);
            QCOMPARE(ringPixels(control), 0);
            control->clearFocus();
        }
    }

    // Space, Return and Enter each press a focused transport button. The row names which script
    // word must then be sent.
    void buttonsWorkFromTheKeyboard_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("word");
        QTest::newRow("space on previous") << "previous" << int(Qt::Key_Space) << PlayerScripts::previousTrackWord;
        QTest::newRow("return on next") << "next" << int(Qt::Key_Return) << PlayerScripts::nextTrackWord;
        QTest::newRow("enter on play") << "play" << int(Qt::Key_Enter) << PlayerScripts::playPauseWord;
    }
    void buttonsWorkFromTheKeyboard()
    {
        QFETCH(QString, button);
        QFETCH(int, key);
        QFETCH(QString, word);
        Card f;
        f.play(true);
        f.show();
        // Any name other than previous or next selects play.
        TransportButton* target = button == u"previous" ? f.hero.previousButton()
                                  : button == u"next"   ? f.hero.nextButton()
                                                        : f.hero.playButton();
        target->setFocus(Qt::TabFocusReason);
        QTest::keyClick(target, Qt::Key(key));
        QVERIFY(mentions(f.sentScripts(), word));
    }

    // Paused at 30 on a 200 s track. Two Right presses move the shown position to 40 s, a fill of
    // 0.2, and the knob grows to 12 as in a drag.
    void arrowKeysSeekAsADragDoes()
    {
        Card f(300);
        f.play(false, 30, 200);
        f.show();
        NowPlayingScrubber* bar = f.hero.scrubber();
        bar->setFocus(Qt::TabFocusReason);
        // A held key steps the knob as a drag moves it: the position shows, nothing is sought yet.
        QTest::keyPress(bar, Qt::Key_Right);
        QTest::keyPress(bar, Qt::Key_Right);
        QCOMPARE(f.hero.elapsedLabel(), QStringLiteral("0:40"));
        f.scheduler.advance(0.2);
        QCOMPARE(f.hero.knobDiameter(), 12.0);
        QCOMPARE(f.hero.shownProgress(), 0.2);
        QCOMPARE(f.nowPlaying.snapshot().elapsed, 30.0);
        // Let go, the position is sought once, as at the end of a drag.
        QTest::keyRelease(bar, Qt::Key_Right);
        // The seek waits out keyRepeatGrace after the release, so held-key repeats between presses
        // do not each seek.
        f.scheduler.advance(NowPlayingScrubber::keyRepeatGrace);
        QVERIFY(!f.hero.dragFraction());
        QCOMPARE(f.nowPlaying.snapshot().elapsed, 40.0);
        // End jumps to the track's end, 200 s, sought once after the same grace.
        QTest::keyClick(bar, Qt::Key_End);
        f.scheduler.advance(NowPlayingScrubber::keyRepeatGrace);
        QCOMPARE(f.nowPlaying.snapshot().elapsed, 200.0);
    }

    // The press hits the button while a track is shown. When the release comes, the snapshot has
    // no track, so the player's URL is opened instead of toggling play.
    void playButtonOpensAPlayerWhenTheTrackIsGone()
    {
        Card f;
        f.play(true);
        f.show();
        const QPoint play = f.hero.currentLayout().play.center().toPoint();
        QTest::mousePress(&f.hero, Qt::LeftButton, {}, play);
        // The track goes between drawing and the click.
        f.play(false, 0, 0, std::nullopt, std::nullopt);
        QTest::mouseRelease(&f.hero, Qt::LeftButton, {}, play);
        QCOMPARE(f.fakes.workspace.openedUrls, QList<QUrl>{QUrl(QStringLiteral("music://"))});
    }

    // With no track the layout changes: a 44-point tile at (11, 11), and a 34-point play button at
    // (395, 16). That button ends at 429 and is centred at y 33, half of 66. Clicking it launches
    // the one installed player by its launch name.
    void emptyCardOffersToOpenAPlayer()
    {
        Card f;
        f.fakes.workspace.install(QStringLiteral("com.spotify.client"), QStringLiteral("spotify"));
        f.play(false, 0, 0, std::nullopt, std::nullopt);
        f.hero.resize(440, 66);
        f.show();
        const auto& l = f.hero.currentLayout();
        QVERIFY(!l.hasTrack);
        QCOMPARE(l.tile, QRectF(11, 11, 44, 44));
        QCOMPARE(l.play, QRectF(395, 16, 34, 34));
        const QImage image = PixelProbe::render(f.hero);
        // A pixel 14 points below the button's centre must be pure white, drawn by the empty card.
        QCOMPARE(PixelProbe::at(image, l.play.center() + QPointF(0, 14)), QColor(Qt::white));
        QTest::mouseClick(&f.hero, Qt::LeftButton, {}, l.play.center().toPoint());
        QCOMPARE(f.fakes.workspace.launched, QStringList{QStringLiteral("spotify")});
    }

    // Red artwork at ratio 2. The thumbnail centre is exactly red, and the middle of the card is
    // reddish from the blurred backdrop. The far top-right pixel is fully transparent where the
    // corner is rounded off, and the play button stays white.
    void cardShowsTheArtworkAndItsBackdrop()
    {
        Card f;
        f.nowPlaying.artwork = solid(Qt::red);
        f.nowPlaying.artworkToken = 1;
        f.play(true);
        f.show();
        const QImage image = PixelProbe::render(f.hero, 2);
        const auto& l = f.hero.currentLayout();
        QCOMPARE(PixelProbe::at(image, l.thumbnail.center()), QColor(Qt::red));
        // The blurred artwork tints the card under its dark gradient; the corners are cut round.
        QVERIFY(PixelProbe::isReddish(PixelProbe::at(image, QPointF(220, 58))));
        QCOMPARE(PixelProbe::at(image, QPointF(439.5, 0.5)).alpha(), 0);
        QCOMPARE(PixelProbe::at(image, l.play.center() + QPointF(0, 16)), QColor(Qt::white));
    }

    // With no artwork the thumbnail shows a gradient, strong in red and blue and low in green.
    void cardWithoutArtworkUsesTheGradient()
    {
        Card f;
        f.play(true);
        f.show();
        const QImage image = PixelProbe::render(f.hero);
        const QColor thumb = PixelProbe::at(image, f.hero.currentLayout().thumbnail.center());
        QVERIFY2(thumb.red() > 200 && thumb.blue() > 100 && thumb.green() < 130, qPrintable(thumb.name()));
    }

    // Five ticks and five renders of the same artwork blur the backdrop once. A new token makes
    // the next render blur again, however many renders follow.
    void backdropIsBlurredOncePerArtwork()
    {
        Card f;
        f.nowPlaying.artwork = solid(Qt::red);
        f.nowPlaying.artworkToken = 1;
        f.play(true);
        f.show();
        for (int i = 0; i < 5; ++i) {
            f.scheduler.advance(1);
            PixelProbe::render(f.hero, 2);
        }
        QCOMPARE(f.hero.backdrop().renderCount(), 1);
        f.nowPlaying.artwork = solid(Qt::green);
        f.nowPlaying.artworkToken = 2;
        PixelProbe::render(f.hero, 2);
        PixelProbe::render(f.hero, 2);
        QCOMPARE(f.hero.backdrop().renderCount(), 2);
    }

    void whatDoesNotMoveIsDrawnAgainOnlyWhenItChanges()
    {
        // The card keeps what does not move as one image. A tick of the bar and a player's
        // reports of its position (a stream's growing length among them) repaint only the bar
        // and its times; a new title or a pressed button draws the card again, as a card made
        // afresh draws it, at both resolutions. The bars beside the label move all along.
        Card f;
        f.play(true);
        f.show();
        const auto& l = f.hero.currentLayout();
        // The bar's glow and the knob's shadow reach a little past it.
        const QRect progress =
            l.scrubber.united(l.elapsedText).united(l.durationText).toAlignedRect().adjusted(-16, -16, 16, 4);
        QCoreApplication::processEvents();
        // The count of still-layer renders after the first paint. Later paints must not raise it
        // unless the card truly changes.
        const int made = f.hero.stillLayer().renderCount();
        PaintedRegion painted(&f.hero);
        f.scheduler.advance(1);
        // A new report with a longer duration, 240, counts only as a position change.
        f.play(true, 31.5, 240);
        QCoreApplication::processEvents();
        QVERIFY(!painted.region.isEmpty());
        // The animated bars beside the label, one pixel wider all round. These are the only other
        // place allowed to repaint.
        const QRect bars = l.bars.toAlignedRect().adjusted(-1, -1, 1, 1);
        QVERIFY((painted.region - progress - bars).isEmpty());
        QCOMPARE(f.hero.stillLayer().renderCount(), made);

        // Compared paused, so that the bars and the bar have come to rest on both cards.
        const auto renamed = [](Card& card) {
            // Paused, with a new title, then one second to let the bars and the fill settle.
            card.play(false, 31.5, 240, QStringLiteral("Another Song"));
            card.scheduler.advance(1);
        };
        // Matches within one per colour channel at ratios 1 and 2, against a card built fresh and
        // then given the same change.
        const auto sameAsAFreshCard = [&f](const std::function<void(Card&)>& set) {
            Card fresh;
            fresh.show();
            set(fresh);
            for (double ratio : {1.0, 2.0}) {
                if (largestChannelDifference(PixelProbe::render(f.hero, ratio), PixelProbe::render(fresh.hero, ratio)) > 1)
                    return false;
            }
            return true;
        };
        renamed(f);
        QVERIFY(sameAsAFreshCard(renamed));
        QVERIFY(f.hero.stillLayer().renderCount() > made);
        const QPoint next = l.next.center().toPoint();
        QTest::mousePress(&f.hero, Qt::LeftButton, {}, next);
        // Held down, the next button draws differently, so the card no longer matches an unpressed
        // fresh one.
        QVERIFY(!sameAsAFreshCard(renamed));
        // The one pointer stays on this card: the fresh one's button is held down without it.
        QVERIFY(sameAsAFreshCard([&](Card& card) {
            renamed(card);
            card.hero.nextButton()->setDown(true);
        }));
        // Released 60 points below the button: it lets go without acting, and the card matches the
        // fresh one again.
        QTest::mouseRelease(&f.hero, Qt::LeftButton, {}, next + QPoint(0, 60));
        QVERIFY(sameAsAFreshCard(renamed));
    }

    void ticksOfTheBarKeepNoGlows()
    {
        // The glow under the bar's fill is a new width every second: kept, those of one long
        // track would fill the shared cache and push out the island's own glows.
        Card f;
        f.play(true);
        f.show();
        PixelProbe::render(f.hero, 1);
        // The shared cache size after the first paint. Ten ticks of a growing fill must leave it
        // unchanged.
        const int kept = BlurCache::shared().count();
        for (int tick = 0; tick < 10; ++tick) {
            f.scheduler.advance(1);
            PixelProbe::render(f.hero, 1);
        }
        QCOMPARE(BlurCache::shared().count(), kept);
    }

    void progressTicksOnlyWhilePlayingAndOnScreen()
    {
        Card f;
        f.play(false);
        f.show();
        QVERIFY(!f.hero.isTicking());
        f.play(true);
        QVERIFY(f.hero.isTicking());
        const double before = f.hero.shownProgress();
        f.scheduler.advance(1);
        // One virtual second on a 200 s track moves the fill by exactly 1/200.
        QVERIFY(std::abs(f.hero.shownProgress() - before - 1.0 / 200) < 1e-9);
        // Hiding the card stops both the progress tick and the bars' animation, even though the
        // track is still playing.
        f.hero.hide();
        QVERIFY(!f.hero.isTicking());
        QVERIFY(!f.hero.bars().isAnimating());
    }
};

// QTEST_MAIN builds the application the widgets need and runs each private slot in order, with
// each _data slot feeding its case row by row.
QTEST_MAIN(NowPlayingHeroTest)
#include "tst_nowplayinghero.moc"
