// The aura: its parameters decided from the island's state, and its hue per mode as drawn behind
// the island view.

#include "controllers/NowPlayingController.h"
#include "controllers/SystemMonitorController.h"
#include "core/VirtualScheduler.h"
#include "island/AuraParams.h"
#include "island/IslandChrome.h"
#include "island/IslandView.h"
#include "model/AuraReaction.h"
#include "support/IslandTestServices.h"
#include "support/PartialRepaint.h"
#include "support/PixelProbe.h"
#include "support/PlayingSnapshot.h"
#include "support/SmcBytes.h"

#include <QPainter>
#include <QTest>

Q_DECLARE_METATYPE(AuraInputs)
Q_DECLARE_METATYPE(AuraParams)
Q_DECLARE_METATYPE(AuraMode)

namespace {

AuraInputs inputs(IslandState state, QSizeF size, bool playing = false, std::optional<int> temp = 54,
                  std::optional<LiveActivity> activity = std::nullopt)
{
    AuraInputs in;
    in.state = state;
    in.islandSize = size;
    in.playing = playing;
    in.cpuTemp = temp;
    in.activity = std::move(activity);
    return in;
}

AuraParams params(AuraMode mode, double w, double h, double blur, bool animate, double opacity, double scale)
{
    return AuraParams{mode, w, h, blur, animate, opacity, scale};
}

} // namespace

class TestAura : public QObject {
    Q_OBJECT

private slots:
    void paramsFollowTheIsland_data()
    {
        QTest::addColumn<AuraInputs>("in");
        QTest::addColumn<AuraParams>("expected");
        using S = IslandState;
        using M = AuraMode;
        const QSizeF collapsed(280, 34);
        QTest::newRow("paused at 54 °C") << inputs(S::idle, collapsed)
                                         << params(M::idle, 320, 64, 16, false, 0.14, 0.82);
        QTest::newRow("playing, collapsed") << inputs(S::idle, collapsed, true)
                                            << params(M::music, 320, 64, 16, false, 0.3, 0.82);
        QTest::newRow("launch banner") << inputs(S::idle, {300, 96}, false, 54, LiveActivity::launch())
                                       << params(M::music, 326, 122, 15, true, 0.3, 1);
        QTest::newRow("charging banner builds")
            << inputs(S::idle, {300, 96}, true, 54, LiveActivity::charging(40))
            << params(M::build, 326, 122, 15, true, 0.3, 1);
        QTest::newRow("device banner builds")
            << inputs(S::idle, {300, 96}, false, 54, LiveActivity::device("Keys", DeviceKind::keyboard))
            << params(M::build, 326, 122, 15, true, 0.3, 1);
        QTest::newRow("unlock banner is a message")
            << inputs(S::idle, {300, 96}, false, 90, LiveActivity::unlock())
            << params(M::message, 326, 122, 15, true, 0.3, 1);
        QTest::newRow("lock banner falls through, still emphasised")
            << inputs(S::idle, {270, 86}, true, 54, LiveActivity::lock())
            << params(M::music, 296, 112, 15, true, 0.3, 1);
        QTest::newRow("lock banner, nothing else: idle and still")
            << inputs(S::idle, {270, 86}, false, 54, LiveActivity::lock())
            << params(M::idle, 296, 112, 15, false, 0.14, 0.82);
        QTest::newRow("74 °C is not hot") << inputs(S::idle, collapsed, false, 74)
                                          << params(M::idle, 320, 64, 16, false, 0.14, 0.82);
        QTest::newRow("75 °C is thermal") << inputs(S::idle, collapsed, false, 75)
                                          << params(M::thermal, 320, 64, 16, false, 0.3, 0.82);
        QTest::newRow("thermal over music") << inputs(S::expanded, {480, 200}, true, 80)
                                            << params(M::thermal, 506, 226, 15, true, 0.3, 1);
        QTest::newRow("no recent temperature decides nothing")
            << inputs(S::idle, collapsed, false, std::nullopt) << params(M::idle, 320, 64, 16, false, 0.14, 0.82);
        QTest::newRow("expanded and idle: emphasised, not animated")
            << inputs(S::expanded, {480, 200}) << params(M::idle, 506, 226, 15, false, 0.14, 0.82);
        QTest::newRow("expanded, playing") << inputs(S::expanded, {480, 200}, true)
                                           << params(M::music, 506, 226, 15, true, 0.3, 1);
        // The indicator sizes the island but emphasises nothing.
        QTest::newRow("indicator alone") << inputs(S::idle, {288, 70}, true)
                                         << params(M::music, 328, 100, 16, false, 0.3, 0.82);
        QTest::newRow("peek is like idle") << inputs(S::peek, {300, 40}, true)
                                           << params(M::music, 340, 70, 16, false, 0.3, 0.82);
    }

    void paramsFollowTheIsland()
    {
        QFETCH(AuraInputs, in);
        QFETCH(AuraParams, expected);
        const AuraParams got = auraParams(in);
        QCOMPARE(got.mode, expected.mode);
        QCOMPARE(got.width, expected.width);
        QCOMPARE(got.height, expected.height);
        QCOMPARE(got.blur, expected.blur);
        QCOMPARE(got.animate, expected.animate);
        QCOMPARE(got.staticOpacity, expected.staticOpacity);
        QCOMPARE(got.scale, expected.scale);
    }

    void pulseSwingsBetweenItsBounds_data()
    {
        QTest::addColumn<AuraMode>("mode");
        QTest::addColumn<double>("k");
        QTest::newRow("music") << AuraMode::music << 3.0;
        QTest::newRow("thermal, faster") << AuraMode::thermal << 5.5;
    }

    void pulseSwingsBetweenItsBounds()
    {
        QFETCH(AuraMode, mode);
        QFETCH(double, k);
        const double pi = 3.14159265358979;
        QCOMPARE(auraPulseOpacity(0, mode), 0.47);
        QCOMPARE(auraPulseOpacity(pi / 2 / k, mode), 0.62);
        QCOMPARE(auraPulseOpacity(3 * pi / 2 / k, mode), 0.32);
    }

    // The glow below the island's middle, with the shadow off, in each mode's colours.
    void hueFollowsTheMode_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("showAura");
        QTest::addColumn<int>("hueFrom");
        QTest::addColumn<int>("hueTo");
        // Hues at the middle of each gradient: magenta-violet, red, green-cyan, blue.
        QTest::newRow("music") << "playing" << true << 260 << 300;
        QTest::newRow("thermal") << "hot" << true << 330 << 380;
        QTest::newRow("build") << "charging" << true << 140 << 175;
        QTest::newRow("message") << "unlock" << true << 190 << 250;
        QTest::newRow("idle is grey") << "" << true << -1 << -1;
        QTest::newRow("aura off") << "playing" << false << -1 << -1;
    }

    void hueFollowsTheMode()
    {
        QFETCH(QString, setup);
        QFETCH(bool, showAura);
        QFETCH(int, hueFrom);
        QFETCH(int, hueTo);
        IslandModelFixture fixture;
        fixture.settings.showShadow = false;
        fixture.settings.showAura = showAura;
        IslandView view(fixture.views());
        view.resize(fixture.model.metrics().panelSize.toSize());
        view.show();
        if (setup == QLatin1String("playing")) {
            NowPlayingSnapshot playing;
            playing.title = QStringLiteral("Song");
            playing.isPlaying = true;
            fixture.model.nowPlaying().snapshot = playing;
        } else if (setup == QLatin1String("hot")) {
            fixture.model.system().recentCpuTemp = 85;
        } else if (setup == QLatin1String("charging")) {
            fixture.model.showActivity(LiveActivity::charging(40));
        } else if (setup == QLatin1String("unlock")) {
            fixture.model.showActivity(LiveActivity::unlock());
        }
        fixture.scheduler.advance(1.5);

        const QImage image = view.grab().toImage();
        const QRectF island = view.frame().rect();
        const QColor glow = image.pixelColor(QPoint(int(island.center().x()), int(island.bottom() + 5)));
        const QString seen = QStringLiteral("%1 hue %2 sat %3 alpha %4")
                                 .arg(glow.name()).arg(glow.hslHue()).arg(glow.hslSaturation()).arg(glow.alpha());
        if (!showAura) {
            QVERIFY2(glow.alpha() == 0, qPrintable(seen));
            QVERIFY(!view.chrome().glow().isShown());
            return;
        }
        QVERIFY2(glow.alpha() > 10, qPrintable(seen));
        if (hueFrom < 0) {
            QVERIFY2(glow.hslSaturation() < 20, qPrintable(seen));
            return;
        }
        // Hues past 360 wrap around through red.
        const int hue = glow.hslHue() < hueFrom ? glow.hslHue() + 360 : glow.hslHue();
        QVERIFY2(hue >= hueFrom && hue <= hueTo && glow.hslSaturation() > 100, qPrintable(seen));
    }

    void aHotReadingCountsForFiveSecondsOnly()
    {
        // The System card samples the sensors while it is open; the island stays red only while
        // a reading that hot is recent, not for as long as the last one lingers.
        IslandModelFixture fixture;
        fixture.fakes.sensors.setKey(fourCharCode(QStringLiteral("TC0P")), kSp78, sp78(85));
        IslandView view(fixture.views());
        fixture.model.setSystemMonitoring(true);
        QCOMPARE(view.chrome().glow().params().mode, AuraMode::thermal);
        fixture.scheduler.advance(2); // two more samples
        fixture.model.setSystemMonitoring(false);
        fixture.scheduler.advance(4.9);
        QCOMPARE(view.chrome().glow().params().mode, AuraMode::thermal);
        fixture.scheduler.advance(0.2);
        QCOMPARE(view.chrome().auraMode(), AuraMode::idle);
        QCOMPARE(view.chrome().glow().params().mode, AuraMode::idle);
    }

    // The flashes over the expanded island: the line on its bottom edge, and the halo reaching
    // inside and outside it, along the middle and by the rounded corners alike.
    void flashLightsTheOutlineAndItsHalo_data()
    {
        QTest::addColumn<bool>("sweep");
        QTest::addColumn<double>("at");
        QTest::newRow("blink at its peak") << false << 0.08;
        QTest::newRow("sweep, grown whole") << true << 0.61;
    }

    void flashLightsTheOutlineAndItsHalo()
    {
        QFETCH(bool, sweep);
        QFETCH(double, at);
        IslandModelFixture fixture;
        fixture.settings.showAura = false;
        fixture.settings.showShadow = false;
        IslandView view(fixture.views());
        view.resize(fixture.model.metrics().panelSize.toSize());
        view.show();
        fixture.model.setState(IslandState::expanded);
        fixture.scheduler.advance(3);
        const QColor green(0x30, 0xD1, 0x58);
        fixture.model.reaction =
            AuraReaction(sweep ? AuraReactionKind::sweep(green) : AuraReactionKind::blink(2, green));
        fixture.scheduler.advance(at);

        const QImage image = view.grab().toImage();
        const QRectF island = view.frame().rect();
        auto greenAt = [&](double x, double y) { return image.pixelColor(QPointF(x, y).toPoint()).green(); };
        const double middle = island.center().x();
        QVERIFY2(greenAt(middle, island.bottom() - 1) > 150, qPrintable(QString::number(greenAt(middle, island.bottom() - 1))));
        for (const double x : {middle, island.left() + 45, island.right() - 45}) {
            QVERIFY2(greenAt(x, island.bottom() - 7) > 8, qPrintable(QString::number(x)));
            QVERIFY2(greenAt(x, island.bottom() + 6) > 8, qPrintable(QString::number(x)));
        }
        // Nothing in the island's middle.
        QCOMPARE(greenAt(middle, island.center().y()), 0);
    }

    void pulseRepaintsTheFarGlowOnlyAsOftenAsItChanges()
    {
        // Around the expanded island, the pulse repaints the glow near it every frame, the fainter
        // glow further out only once the pulse has moved enough to change it by half a level,
        // and the faintest edge not at all; the glow shown stays that of the glow drawn whole.
        IslandModelFixture fixture;
        fixture.model.nowPlaying().snapshot = playingSnapshot();
        IslandView view(fixture.views());
        view.resize(fixture.model.metrics().panelSize.toSize());
        view.show();
        fixture.model.hoverEntered(true);
        fixture.scheduler.advance(2);
        QCoreApplication::processEvents();
        const AuraGlow& aura = view.chrome().glow();
        const AuraGlow::PulseBands bands = aura.pulseBands();
        const QRegion faintest = aura.pulseRegion() - bands.always - bands.band[0] - bands.band[1];
        for (const QRegion& region : {bands.always, bands.band[0], bands.band[1], faintest})
            QVERIFY(!(region & view.rect()).isEmpty());
        // A point of each on screen (the glow reaches above the panel's top edge).
        const auto pointIn = [&](const QRegion& region) { return (region & view.rect()).begin()->center(); };

        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        renderInto(image, view);
        PaintedRegion painted(&view);
        std::array<int, 4> repainted{};
        const int frames = 40;
        for (int frame = 0; frame < frames; ++frame) {
            fixture.scheduler.advance(AuraGlow::pulsePeriod);
            painted.region = QRegion();
            QCoreApplication::processEvents();
            renderInto(image, view, painted.region);
            const std::array<QRegion, 4> regions{bands.always, bands.band[0], bands.band[1], faintest};
            for (size_t i = 0; i < regions.size(); ++i)
                repainted[i] += painted.region.contains(pointIn(regions[i])) ? 1 : 0;
        }
        QCOMPARE(repainted[0], frames);
        QVERIFY2(repainted[1] < frames && repainted[2] < repainted[1] && repainted[2] > 0,
                 qPrintable(QStringLiteral("%1 %2").arg(repainted[1]).arg(repainted[2])));
        QCOMPARE(repainted[3], 0);
        // Compared around the island (the card's times inside it move on their own clock).
        QImage whole(view.size(), QImage::Format_ARGB32_Premultiplied);
        renderInto(whole, view);
        const QRegion inside = QRegion(view.rect()) - aura.pulseRegion();
        for (QImage* shown : {&image, &whole}) {
            QPainter painter(shown);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            for (const QRect& rect : inside)
                painter.fillRect(rect, Qt::transparent);
        }
        QVERIFY(largestChannelDifference(image, whole) <= 1);
    }

    void pulseDrawsTheBodyWithTheGlowAsTheLayersWould()
    {
        // Around the still, expanded island the pulse's frames draw the glow with the island's
        // body over it in one pass: through a pulse, at ratio 1 and 2, the island looks as with
        // every layer blended in turn (the body drawn twice, or not at all, differs by tens of
        // levels).
        IslandModelFixture fixture;
        fixture.model.nowPlaying().snapshot = playingSnapshot();
        IslandView view(fixture.views());
        IslandView layered(fixture.views());
        layered.chrome().setPulseComposited(false);
        for (IslandView* shown : {&view, &layered}) {
            shown->resize(fixture.model.metrics().panelSize.toSize());
            shown->show();
        }
        fixture.model.hoverEntered(true);
        fixture.scheduler.advance(2);
        QCoreApplication::processEvents();
        QVERIFY(!view.chrome().coverRegion().isEmpty());
        QVERIFY(layered.chrome().coverRegion().isEmpty());
        for (const double ratio : {1.0, 2.0}) {
            for (int frame = 0; frame < 8; ++frame) {
                fixture.scheduler.advance(2 * AuraGlow::pulsePeriod);
                QCoreApplication::processEvents();
                const QImage together = PixelProbe::render(view, ratio);
                QVERIFY(view.chrome().composite().isMade());
                const int difference = largestChannelDifference(together, PixelProbe::render(layered, ratio));
                // A painter rounds each layer, and its opacity, to whole levels: most pixels
                // differ by one level or none, a few by up to four.
                QVERIFY2(difference <= 4, qPrintable(QString::number(difference)));
            }
        }
        // Once the island moves, its body is drawn on its own layer again.
        fixture.model.hoverChanged(false);
        fixture.scheduler.advance(0.5);
        QVERIFY(view.chrome().coverRegion().isEmpty());
    }

    void hiddenGlowNeitherDrawsNorPulses()
    {
        // The glow's painter alone: hidden it draws nothing and asks for no frames; shown it
        // draws behind where the island hangs and its pulse asks for a repaint every frame.
        VirtualScheduler scheduler;
        QRegion asked;
        AuraGlow glow(scheduler, [&](const QRegion& region) { asked += region; });
        const QSize panel(880, 300);
        glow.setPanelSize(panel);
        glow.setParams(params(AuraMode::music, 480, 200, 20, true, 0.3, 1), true);
        const auto drawn = [&] {
            QImage image(panel, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            glow.paint(painter, QRegion(image.rect()), QRegion(image.rect()));
            return image;
        };
        const int glowBelowIsland = 180;
        QVERIFY(!glow.isPulsing());
        QCOMPARE(drawn().pixelColor(panel.width() / 2, glowBelowIsland).alpha(), 0);

        glow.setShown(true);
        QVERIFY(glow.isPulsing());
        QVERIFY(drawn().pixelColor(panel.width() / 2, glowBelowIsland).alpha() > 10);
        asked = QRegion();
        scheduler.advance(AuraGlow::pulsePeriod);
        QVERIFY(!asked.isEmpty());

        glow.setShown(false);
        asked = QRegion();
        scheduler.advance(1);
        QVERIFY(asked.isEmpty());
        QCOMPARE(scheduler.pendingCount(), 0);
    }

    void auraFollowsTheSettingAndTranslucency()
    {
        IslandModelFixture fixture;
        IslandView view(fixture.views());
        view.resize(fixture.model.metrics().panelSize.toSize());
        view.show();
        QVERIFY(view.chrome().isGlowShown());
        fixture.settings.showAura = false;
        QVERIFY(!view.chrome().glow().isShown());
        fixture.settings.showAura = true;
        QVERIFY(view.chrome().glow().isShown());
        QVERIFY(view.chrome().glow().isPulsing() == view.chrome().glow().params().animate);
        view.setPanelTranslucent(false);
        QVERIFY(!view.chrome().isGlowShown());
        QVERIFY(!view.chrome().glow().isShown());
        QVERIFY(!view.chrome().glow().isPulsing());
    }
};

QTEST_MAIN(TestAura)
#include "tst_aura.moc"
