// The volume and brightness indicator: its symbol table, its bar and the level's ease.

#include "island/HUDOverlay.h"
#include "support/IslandTestServices.h"
#include "support/PixelProbe.h"

#include <QtTest>

namespace {

// Tests drive the overlay only through model.hud; show publishes a state and never shows the
// widget.
struct Indicator : IslandModelFixture {
    ViewEnvironment environment = views();
    HUDOverlay overlay{environment};

    // Same 288 × 70 the layout test checks.
    Indicator() { overlay.resize(288, 70); }
    void show(HUDKind kind, double level) { model.hud = HUDState{kind, level}; }
};

} // namespace

class HUDOverlayTest : public QObject {
    Q_OBJECT
private slots:
    void symbolFollowsKindAndLevel_data()
    {
        QTest::addColumn<HUDKind>("kind");
        QTest::addColumn<double>("level");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("volume 0") << HUDKind::volume << 0.0 << "speaker.fill";
        // 0.005 still counts as silent while 0.01 already shows the first wave.
        QTest::newRow("volume 0.005") << HUDKind::volume << 0.005 << "speaker.fill";
        QTest::newRow("volume 0.01") << HUDKind::volume << 0.01 << "speaker.wave.1.fill";
        QTest::newRow("volume 0.4") << HUDKind::volume << 0.4 << "speaker.wave.2.fill";
        QTest::newRow("volume 0.5") << HUDKind::volume << 0.5 << "speaker.wave.2.fill";
        QTest::newRow("volume 0.75") << HUDKind::volume << 0.75 << "speaker.wave.3.fill";
        QTest::newRow("volume 1") << HUDKind::volume << 1.0 << "speaker.wave.3.fill";
        // A NaN level gets the loudest volume symbol while -1 gets the silent one, so the table
        // must keep these two cases apart.
        QTest::newRow("volume NaN") << HUDKind::volume << qQNaN() << "speaker.wave.3.fill";
        QTest::newRow("volume -1") << HUDKind::volume << -1.0 << "speaker.fill";
        // Muted shows the slashed speaker whatever the level, NaN included.
        QTest::newRow("muted 0.6") << HUDKind::muted << 0.6 << "speaker.slash.fill";
        QTest::newRow("muted NaN") << HUDKind::muted << qQNaN() << "speaker.slash.fill";
        QTest::newRow("brightness 0") << HUDKind::brightness << 0.0 << "sun.max.fill";
        QTest::newRow("brightness 1") << HUDKind::brightness << 1.0 << "sun.max.fill";
    }
    void symbolFollowsKindAndLevel()
    {
        QFETCH(HUDKind, kind);
        QFETCH(double, level);
        QFETCH(QString, symbol);
        QCOMPARE(HUDOverlay::symbolFor(HUDState{kind, level}).toString(), symbol);
    }

    void fillNeverFallsBelowAStub_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<double>("width");
        // Zero, NaN and negative levels all keep a 3-wide stub; 0.5 gives 0.5 × 202 = 101, and
        // anything above 1, infinity included, stops at the full 202.
        QTest::newRow("0") << 0.0 << 3.0;
        QTest::newRow("NaN") << qQNaN() << 3.0;
        QTest::newRow("-1") << -1.0 << 3.0;
        QTest::newRow("0.5") << 0.5 << 101.0;
        QTest::newRow("1") << 1.0 << 202.0;
        QTest::newRow("1.5") << 1.5 << 202.0;
        QTest::newRow("infinite") << qInf() << 202.0;
    }
    void fillNeverFallsBelowAStub()
    {
        QFETCH(double, level);
        QFETCH(double, width);
        QCOMPARE(HUDOverlay::fillWidth(202, level), width);
    }

    void rowIsCentredBelowTheTopPadding()
    {
        const auto l = HUDOverlay::layout(QSizeF(288, 70));
        // The track runs from 60 to 262, so its 26 of right padding mirrors the symbol's 26 on the
        // left; 46 is the track's middle, 43 + 6 / 2.
        QCOMPARE(l.symbol.left(), 26.0);
        QCOMPARE(l.symbol.width(), 22.0);
        QCOMPARE(l.symbol.center().y(), 46.0);
        QCOMPARE(l.track, QRectF(60, 43, 202, 6));
    }

    void barIsDrawnToTheLevel_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<double>("fillEnd");
        // The fill's end is the track's left, 60, plus fillWidth: 60 + 101 = 161, and 60 + 3 = 63
        // for the stub.
        QTest::newRow("half") << 0.5 << 161.0;
        QTest::newRow("nothing") << 0.0 << 63.0;
        QTest::newRow("not a number") << qQNaN() << 63.0;
        QTest::newRow("beyond full") << 1.5 << 262.0;
    }
    void barIsDrawnToTheLevel()
    {
        QFETCH(double, level);
        QFETCH(double, fillEnd);
        Indicator f;
        f.show(HUDKind::volume, level);
        const QImage image = PixelProbe::render(f.overlay);
        // Solid white up to the fill's end, the dim track after it.
        const auto white = [&](double x) { return PixelProbe::at(image, QPointF(x, 46)).alpha() > 240; };
        // 61.5 lies inside even the 3-wide stub, which ends at 63.
        QVERIFY(white(61.5));
        QVERIFY(white(fillEnd - 1.5));
        // A full bar leaves no dim track after it to look at.
        if (fillEnd < 260) {
            QVERIFY(!white(fillEnd + 1.5));
            QVERIFY(PixelProbe::at(image, QPointF(259, 46)).alpha() > 40);
        }
        QVERIFY(PixelProbe::opaqueCount(image, QRectF(26, 36, 22, 20)) > 30); // the symbol
    }

    void levelSlidesWithAnEaseOut()
    {
        Indicator f;
        f.show(HUDKind::volume, 0.25);
        // A first state is shown at its level rather than sliding up from zero.
        QCOMPARE(f.overlay.shownLevel(), 0.25); // a fresh indicator starts at its level
        f.show(HUDKind::volume, 0.75);
        QCOMPARE(f.overlay.shownLevel(), 0.25);
        // Half of the 0.18 s the slide takes; an ease-out is already past the straight line's 0.5
        // here.
        f.scheduler.advance(0.09);
        // Past the straight line's midpoint: it starts fast and settles.
        QVERIFY2(f.overlay.shownLevel() > 0.5 + 0.05, qPrintable(QString::number(f.overlay.shownLevel())));
        QVERIFY(f.overlay.shownLevel() < 0.75);
        f.scheduler.advance(0.09);
        QCOMPARE(f.overlay.shownLevel(), 0.75);
    }

    void lastIndicatorStaysWhileItFadesOut()
    {
        Indicator f;
        f.show(HUDKind::brightness, 0.6);
        // Clearing the state keeps the last one drawn while the overlay fades out.
        f.model.hud = std::nullopt;
        QVERIFY(f.overlay.shownState());
        QCOMPARE(f.overlay.shownState()->kind, HUDKind::brightness);
        QVERIFY(PixelProbe::opaqueCount(PixelProbe::render(f.overlay), QRectF(0, 0, 288, 70)) > 0);
        // The next one appears at its own level rather than sliding from the old one.
        f.show(HUDKind::volume, 0.1);
        QCOMPARE(f.overlay.shownLevel(), 0.1);
    }
};

QTEST_MAIN(HUDOverlayTest)
#include "tst_hudoverlay.moc"
