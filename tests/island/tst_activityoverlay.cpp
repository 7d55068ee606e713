// The live-activity banners: what each activity shows, a banner's identity, its entrance on
// virtual time, and outside names drawn as plain text on one line.

#include "island/ActivityContent.h"
#include "island/ActivityOverlay.h"
#include "model/IslandOverlays.h"
#include "paint/Fonts.h"
#include "support/IslandTestServices.h"
#include "support/PixelProbe.h"

#include <QPointer>
#include <QtTest>

namespace {

// Test fixture pairing the island model with one activity overlay. The environment member is
// declared before the overlay, so it is built first and the overlay is constructed from it with
// the machine name already set.
struct Banner : IslandModelFixture {
    ViewEnvironment environment = withMachine(views());
    ActivityOverlay overlay{environment};

    // Takes the environment by value, replaces only its machine name and returns it. The lock rows
    // and lockBannerNamesThisMachine expect this exact name as the lock banner's subtitle.
    static ViewEnvironment withMachine(ViewEnvironment e)
    {
        e.machineName = QStringLiteral("ThinkPad X1 Carbon Gen 9");
        return e;
    }
    // Sizes the overlay to the banner size for the activity's type, then hands the activity to the
    // model. Only the first call shows and exposes the window; later calls just change the
    // activity. A failing QVERIFY here returns from this helper only, not from the calling test.
    void show(const LiveActivity& activity)
    {
        overlay.resize(IslandOverlays::bannerSize(activity.type()).toSize());
        model.activity = activity;
        if (!overlay.isVisible()) {
            overlay.show();
            QVERIFY(QTest::qWaitForWindowExposed(&overlay));
        }
    }
};

/// The highest point of an entrance's progress and when it comes, sampled on virtual time.
std::pair<double, double> peakOf(Banner& f)
{
    // Takes 500 steps of 2 ms, one virtual second in all, and keeps the largest entrance value
    // seen. The comparison is strict, so a tie keeps the earliest time: a peak first reached at
    // step 223 gives when = 0.446.
    double peak = 0, when = 0;
    for (int i = 1; i <= 500; ++i) {
        f.scheduler.advance(0.002);
        const double value = f.overlay.banner()->entrance();
        if (value > peak) {
            peak = value;
            when = i * 0.002;
        }
    }
    return {peak, when};
}

} // namespace

class ActivityOverlayTest : public QObject {
    Q_OBJECT
private slots:
    // Registers the fonts once for the whole run, so the rendered checks below measure text in the
    // same fonts as the program.
    void initTestCase() { QVERIFY(Fonts::registerInter()); }

    // One row per activity kind. Every device kind expects the same battery symbol, and both
    // charging levels expect the full bolt battery. Only lock puts the machine name in its
    // subtitle, and launch has no leading symbol, because its banner draws the application icon
    // instead.
    void eachActivityHasItsSymbolsAndTexts_data()
    {
        QTest::addColumn<LiveActivity>("activity");
        QTest::addColumn<QString>("leading");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("trailing");
        QTest::addColumn<bool>("backed");
        QTest::newRow("airpods") << LiveActivity::device("Keyboard of Sam", DeviceKind::airpods) << "airpodspro"
                                 << "Keyboard of Sam" << "Connected" << "battery.75" << false;
        QTest::newRow("keyboard") << LiveActivity::device("K380", DeviceKind::keyboard) << "keyboard.fill" << "K380"
                                  << "Connected" << "battery.75" << false;
        QTest::newRow("mouse") << LiveActivity::device("MX", DeviceKind::mouse) << "magicmouse.fill" << "MX"
                               << "Connected" << "battery.75" << false;
        QTest::newRow("generic") << LiveActivity::device("Speaker", DeviceKind::generic)
                                 << "dot.radiowaves.left.and.right" << "Speaker" << "Connected" << "battery.75" << false;
        QTest::newRow("charging 100") << LiveActivity::charging(100) << "bolt.fill" << "Charging"
                                      << "100% • Plugged in" << "battery.100.bolt" << true;
        QTest::newRow("charging 5") << LiveActivity::charging(5) << "bolt.fill" << "Charging" << "5% • Plugged in"
                                    << "battery.100.bolt" << true;
        QTest::newRow("lock") << LiveActivity::lock() << "lock.fill" << "Locked" << "ThinkPad X1 Carbon Gen 9" << ""
                              << true;
        QTest::newRow("unlock") << LiveActivity::unlock() << "lock.open.fill" << "Unlocked" << "Welcome back" << ""
                                << true;
        QTest::newRow("launch") << LiveActivity::launch() << "" << "Nimbrel" << "Your notch, alive" << "" << false;
    }
    // The launch flag is compared against the activity's type, so it must be true on the launch
    // row only.
    void eachActivityHasItsSymbolsAndTexts()
    {
        QFETCH(LiveActivity, activity);
        QFETCH(QString, leading);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, trailing);
        QFETCH(bool, backed);
        const auto p = ActivityContent::presentationFor(activity, QStringLiteral("ThinkPad X1 Carbon Gen 9"));
        QCOMPARE(p.leadingSymbol.toString(), leading);
        QCOMPARE(p.title, title);
        QCOMPARE(p.subtitle, subtitle);
        QCOMPARE(p.trailingSymbol.toString(), trailing);
        QCOMPARE(p.backing.has_value(), backed);
        QCOMPARE(p.launch, activity.type() == LiveActivity::Case::launch);
    }

    void lockBannerNamesThisMachine()
    {
        Banner f;
        f.show(LiveActivity::lock());
        QCOMPARE(f.overlay.banner()->presentation().subtitle, QStringLiteral("ThinkPad X1 Carbon Gen 9"));
    }

    // An equal activity value keeps the same banner object. A different value builds a new banner
    // starting at entrance 0, while the old one fades out and is deleted later, which the QPointer
    // detects.
    void bannersFollowTheActivityValue()
    {
        Banner f;
        f.show(LiveActivity::device("Sam's AirPods", DeviceKind::airpods));
        QPointer<ActivityContent> first = f.overlay.banner();
        f.scheduler.advance(3);
        f.model.activity = LiveActivity::device("Sam's AirPods", DeviceKind::airpods);
        QCOMPARE(f.overlay.banner(), first.data()); // the same value keeps its banner
        QCOMPARE(first->entrance(), 1.0);
        f.model.activity = LiveActivity::device("Desk Keyboard", DeviceKind::keyboard);
        QVERIFY(f.overlay.banner() != first.data());
        QCOMPARE(f.overlay.banner()->entrance(), 0.0); // a new banner replays its entrance
        // The old one fades out and goes.
        f.scheduler.advance(1);
        // Deferred deletions happen only when posted DeferredDelete events are delivered. Without
        // this call, the old banner would still exist and the QPointer would not be null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
        QVERIFY(f.overlay.banner()->entrance() > 0.9);
    }

    // Clearing the activity keeps the current banner alive for the island's fade. Setting lock
    // again then builds a new banner, even though its value equals the earlier one.
    void anEndedActivityGetsANewBannerNextTime()
    {
        Banner f;
        f.show(LiveActivity::lock());
        QPointer<ActivityContent> first = f.overlay.banner();
        f.scheduler.advance(3);
        f.model.activity = std::nullopt;
        QCOMPARE(f.overlay.banner(), first.data()); // stays for the island's fade
        f.model.activity = LiveActivity::lock();
        QVERIFY(f.overlay.banner() != first.data());
        QCOMPARE(f.overlay.banner()->entrance(), 0.0);
    }

    // A banner built while the overlay is hidden must not use up its entrance: a full virtual
    // second passes and the entrance stays at 0. The entrance starts only after the window is
    // exposed.
    void entranceStartsWhenTheBannerComesOnScreen()
    {
        Banner f;
        // Sized by hand because this test shows the overlay directly, without using the fixture's
        // show helper.
        f.overlay.resize(300, 96);
        f.model.activity = LiveActivity::launch(); // built while the island shows something else
        QVERIFY(f.overlay.banner());
        f.scheduler.advance(1);
        QCOMPARE(f.overlay.banner()->entrance(), 0.0);
        f.overlay.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.overlay));
        f.scheduler.advance(1.5);
        QCOMPARE(f.overlay.banner()->entrance(), 1.0);
        // Off screen and back (a HUD came in between): a new banner, entrance again.
        f.overlay.hide();
        f.overlay.show();
        QCOMPARE(f.overlay.banner()->entrance(), 0.0);
    }

    // Expected peak and time of the overshoot for the two springs. The test accepts the peak
    // within 0.002 and the time within 0.006, which is three 2 ms samples.
    void springsOvershootAsTheirDampingSays_data()
    {
        QTest::addColumn<LiveActivity>("activity");
        QTest::addColumn<double>("peak");
        QTest::addColumn<double>("when");
        QTest::newRow("standard") << LiveActivity::charging(80) << 1.0835 << 0.446;
        QTest::newRow("launch") << LiveActivity::launch() << 1.0948 << 0.406;
    }
    void springsOvershootAsTheirDampingSays()
    {
        QFETCH(LiveActivity, activity);
        QFETCH(double, peak);
        QFETCH(double, when);
        Banner f;
        f.show(activity);
        const auto [measured, at] = peakOf(f);
        QVERIFY2(std::abs(measured - peak) < 0.002, qPrintable(QString::number(measured)));
        QVERIFY2(std::abs(at - when) < 0.006, qPrintable(QString::number(at)));
    }

    // leadingMotion returns a transform for a given progress. For flip, progress 0.25 squeezes the
    // frame to near-zero width about its own centre, progress 0 gives 0.55 × 34 = 18.7 wide, and
    // progress 1 leaves it unchanged.
    void deviceSymbolTurnsEdgeOnAQuarterWayIn()
    {
        const QRectF frame(18, 42.7, 34, 28.6);
        using E = ActivityContent::Entrance;
        // A quarter of the turn: 90°, the symbol seen edge on.
        const QRectF edgeOn = ActivityContent::leadingMotion(E::flip, frame, 0.25).mapRect(frame);
        QVERIFY2(edgeOn.width() < 0.01, qPrintable(QString::number(edgeOn.width())));
        QVERIFY(std::abs(edgeOn.center().x() - frame.center().x()) < 0.01);
        // At the start it is small; at the end it is itself.
        const QRectF start = ActivityContent::leadingMotion(E::flip, frame, 0).mapRect(frame);
        QVERIFY(std::abs(start.width() - 0.55 * 34) < 1e-6);
        QVERIFY(ActivityContent::leadingMotion(E::flip, frame, 1).mapRect(frame).toRect() == frame.toRect());
        // The lock turns from −28° as it grows, about its centre.
        const QTransform lock = ActivityContent::leadingMotion(E::growAndTurn, frame, 0);
        QVERIFY((lock.map(frame.center()) - frame.center()).manhattanLength() < 1e-9);
        // For growAndTurn at progress 0, the centre stays put. A point 10 px to the right is
        // scaled to 5 px and turned by −28°, so it rises by 5·sin 28°, about 2.35 px.
        QVERIFY(std::abs(lock.map(frame.center() + QPointF(10, 0)).y() - frame.center().y() + 10 * 0.5 * std::sin(28 * M_PI / 180)) < 1e-6);
    }

    // A 300-character name must still light up the title area. Nothing with alpha above 40 may
    // appear between the title and the battery symbol, or below the subtitle, so the name can
    // neither wrap nor run into the trailing symbol.
    void longDeviceNameStaysOnOneLine()
    {
        Banner f;
        f.show(LiveActivity::device(QString(300, QLatin1Char('W')), DeviceKind::generic));
        f.scheduler.advance(2);
        ActivityContent* banner = f.overlay.banner();
        const auto l = ActivityContent::layout(banner->presentation(), banner->size(), banner);
        const QImage image = PixelProbe::render(f.overlay, 2);
        QVERIFY(PixelProbe::count(image, l.title, [](QColor c) { return c.lightness() > 200; }) > 50);
        // Nothing between the name and the battery, nothing under the subtitle.
        const QRectF gap(l.title.right() + 0.5, l.title.top(), l.trailing.left() - l.title.right() - 1,
                         l.subtitle.bottom() - l.title.top());
        QCOMPARE(PixelProbe::opaqueCount(image, gap, 40), 0);
        const QRectF below(0, l.subtitle.bottom() + 1, banner->width(), banner->height() - l.subtitle.bottom() - 1);
        QCOMPARE(PixelProbe::opaqueCount(image, below, 40), 0);
        QVERIFY(PixelProbe::opaqueCount(image, l.trailing, 40) > 10);
    }

    // Markup, a newline and a direction override in the name must be drawn as literal characters.
    // No reddish pixel may appear anywhere in the banner, and the title area must still show
    // bright text.
    void deviceNameIsPlainText()
    {
        Banner f;
        f.show(LiveActivity::device(QStringLiteral("<b><font color=red>Evil</font></b>\n\u202Esecond"),
                                    DeviceKind::generic));
        f.scheduler.advance(2);
        const QImage image = PixelProbe::render(f.overlay, 2);
        QCOMPARE(PixelProbe::count(image, QRectF(0, 0, 322, 92), PixelProbe::isReddish), 0);
        const auto l = ActivityContent::layout(f.overlay.banner()->presentation(), QSizeF(322, 92));
        QVERIFY(PixelProbe::count(image, l.title, [](QColor c) { return c.lightness() > 200; }) > 50);
    }

    // A device that names itself with direction controls shows its name in the order it is
    // stored: the same pixels as the name without them.
    void deviceNameReadsInItsStoredOrder()
    {
        // Each call builds a fresh fixture and renders after two virtual seconds. Both disguised
        // names must give an image identical to the plain name, so their direction controls
        // neither reorder nor draw anything.
        auto bannerOf = [](const QString& name) {
            Banner f;
            f.show(LiveActivity::device(name, DeviceKind::generic));
            f.scheduler.advance(2);
            return PixelProbe::render(f.overlay, 2);
        };
        const QImage plain = bannerOf(QStringLiteral("Sam's Phone"));
        QCOMPARE(bannerOf(QStringLiteral("\u2067Sam's\u2069 \u202EPhone\u202C")), plain);
        QCOMPARE(bannerOf(QStringLiteral("Sam's \u202BPhone")), plain);
    }

    // The launch banner's leading area is a 44 × 44 square. More than half of its 1936 pixels must
    // be nearly opaque, which shows the icon is drawn there in place of a symbol.
    void launchBannerShowsTheApplicationIcon()
    {
        Banner f;
        f.show(LiveActivity::launch());
        f.scheduler.advance(2);
        ActivityContent* banner = f.overlay.banner();
        QVERIFY(banner->presentation().leadingSymbol.isEmpty());
        const auto l = ActivityContent::layout(banner->presentation(), banner->size(), banner);
        QCOMPARE(l.leading, QRectF(20, 37, 44, 44));
        QVERIFY(l.trailing.isEmpty());
        const QImage image = PixelProbe::render(f.overlay);
        QVERIFY(PixelProbe::opaqueCount(image, l.leading, 200) > 44 * 44 / 2);
        QVERIFY(PixelProbe::count(image, l.title, [](QColor c) { return c.lightness() > 200; }) > 20);
    }

    // Before any virtual time passes, the title and subtitle are fully transparent, checked with
    // an alpha threshold of 8. After two seconds, the title must show.
    void textsSlideInAsTheyAppear()
    {
        Banner f;
        f.show(LiveActivity::unlock());
        const auto l = ActivityContent::layout(f.overlay.banner()->presentation(), QSizeF(270, 86));
        // Before the entrance moves: texts transparent.
        QCOMPARE(PixelProbe::opaqueCount(PixelProbe::render(f.overlay), l.title.united(l.subtitle), 8), 0);
        f.scheduler.advance(2);
        QVERIFY(PixelProbe::opaqueCount(PixelProbe::render(f.overlay), l.title, 100) > 20);
    }
};

// Creates the application object that the window and rendering checks need, then runs every
// private slot in order.
QTEST_MAIN(ActivityOverlayTest)
#include "tst_activityoverlay.moc"
