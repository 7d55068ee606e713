/*
 * Checks PanelController in two ways. The first is through data tables over its static helpers
 * chooseScreen, notchSize, metricsFor and panelRect. The second is through a controller over fakes
 * that places one panel at the top centre of the chosen screen. That panel receives input regions
 * and outline radii from the island model, and the controller reports translucency changes. The
 * panel hides on screen lock and shows again on the virtual scheduler after unlock. PanelFixture's
 * factory records every panel it makes, so tests can see that repositioning reuses a single panel.
 */
#include "controllers/ShelfController.h"
#include "island/PassthroughHostingView.h"
#include "model/PanelController.h"
#include "platform/fake/FakePanelWindow.h"
#include "platform/fake/FakeScreenLockMonitor.h"
#include "platform/fake/FakeScreenProvider.h"
#include "support/IslandTestServices.h"

#include <QTest>

namespace {

// Sets only id and frame; the inset and side areas keep ScreenInfo's defaults.
ScreenInfo plainScreen(const QString& id, QRectF frame)
{
    ScreenInfo screen;
    screen.id = id;
    screen.frame = frame;
    return screen;
}

// The side areas fit a 1512-wide screen: the left spans 0 to 663.5 and the right spans 848.5 to
// 1512, leaving a gap of 848.5 − 663.5 = 185 for the notch.
ScreenInfo notchScreen(const QString& id, QRectF frame, double top)
{
    ScreenInfo screen = plainScreen(id, frame);
    screen.safeTop = top;
    screen.auxLeft = QRectF(0, 0, 663.5, top);
    screen.auxRight = QRectF(848.5, 0, 663.5, top);
    return screen;
}

// left sits at the origin and right beside it, both without a notch. notched lies left of the
// origin with a 32-high inset.
const ScreenInfo left = plainScreen("AAAA", QRectF(0, 0, 1920, 1080));
const ScreenInfo right = plainScreen("BBBB", QRectF(1920, 0, 2560, 1440));
const ScreenInfo notched = notchScreen("CCCC", QRectF(-1512, 0, 1512, 982), 32);

/// A panel controller over fakes, with the panels it made.
struct PanelFixture : IslandModelFixture {
    // Declared before controller, so it exists when the controller is built from it and is
    // destroyed after the controller. views() comes from the IslandModelFixture base, which is
    // built before these members.
    FakeScreenLockMonitor screenLock;
    QList<FakePanelWindow*> panels;
    PanelController controller{views(), screenLock,
                               [this] {
                                   // The controller owns each panel through the returned
                                   // unique_ptr, and the list only keeps raw pointers for
                                   // inspection.
                                   auto panel = std::make_unique<FakePanelWindow>();
                                   panels << panel.get();
                                   return panel;
                               },
                               &PassthroughHostingView::create};

    // Needs at least one panel to have been made.
    FakePanelWindow& panel() { return *panels.at(0); }
};

} // namespace

class TestPanelController : public QObject {
    Q_OBJECT

private slots:
    // mainIndex picks the main screen out of screens, with -1 meaning none, and an empty chosen
    // means no screen. The rows show the order: an exact id match first, while "main" gives the
    // main screen or none. Otherwise auto prefers a notched screen, then the main one, then the
    // first.
    void targetScreenFollowsTheRules_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QList<ScreenInfo>>("screens");
        QTest::addColumn<int>("mainIndex");
        QTest::addColumn<QString>("chosen"); // empty: none

        const QList<ScreenInfo> two{left, right};
        QTest::newRow("auto, no notch: the main screen") << "auto" << two << 1 << "BBBB";
        QTest::newRow("auto: the second screen has the notch") << "auto" << QList<ScreenInfo>{left, notched} << 0 << "CCCC";
        QTest::newRow("auto, no main: the first screen") << "auto" << two << -1 << "AAAA";
        QTest::newRow("auto, no screens") << "auto" << QList<ScreenInfo>{} << -1 << "";
        QTest::newRow("main") << "main" << QList<ScreenInfo>{notched, left} << 1 << "AAAA";
        QTest::newRow("main, none") << "main" << two << -1 << "";
        QTest::newRow("identifier") << "BBBB" << two << 0 << "BBBB";
        QTest::newRow("identifier not connected: as auto") << "ZZZZ" << QList<ScreenInfo>{left, notched} << 0 << "CCCC";
        QTest::newRow("identifier is case-exact") << "bbbb" << two << 0 << "AAAA";
        QTest::newRow("empty text never matches an unidentified screen")
            << "" << QList<ScreenInfo>{left, plainScreen("", QRectF(0, 0, 800, 600))} << 0 << "AAAA";
    }
    // Both comparisons are needed, because comparing ids alone cannot tell an empty result from a
    // screen whose id is empty.
    void targetScreenFollowsTheRules()
    {
        QFETCH(QString, target);
        QFETCH(QList<ScreenInfo>, screens);
        QFETCH(int, mainIndex);
        QFETCH(QString, chosen);
        const std::optional<ScreenInfo> main =
            mainIndex >= 0 ? std::optional<ScreenInfo>(screens.at(mainIndex)) : std::nullopt;
        const std::optional<ScreenInfo> result = PanelController::chooseScreen(target, screens, main);
        QCOMPARE(result ? result->id : QString(), chosen);
        QCOMPARE(result.has_value(), !chosen.isEmpty());
    }

    // Without a positive gap between two side areas, the width falls back to 200: a missing side,
    // overlapping areas, or touching ones with a gap of 0. With no notch at all, the size is 196
    // by 32, and a taller inset gives a taller notch.
    void notchSizeFromTheInsetAndSideAreas_data()
    {
        QTest::addColumn<ScreenInfo>("screen");
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("no notch") << left << QSizeF(196, 32);
        QTest::newRow("notch between 663.5 and 848.5") << notched << QSizeF(185, 32);
        ScreenInfo noAreas = notched;
        noAreas.auxRight.reset();
        QTest::newRow("a side area missing") << noAreas << QSizeF(200, 32);
        ScreenInfo overlapping = notched;
        overlapping.auxRight = QRectF(600, 0, 100, 32);
        QTest::newRow("areas overlap") << overlapping << QSizeF(200, 32);
        ScreenInfo touching = notched;
        touching.auxRight = QRectF(663.5, 0, 100, 32);
        QTest::newRow("areas touch") << touching << QSizeF(200, 32);
        ScreenInfo tall = notched;
        tall.safeTop = 38;
        QTest::newRow("height is the inset") << tall << QSizeF(185, 38);
    }
    // Apart from the notch size, the metrics hold the same fixed sizes and radii for every row of
    // this table.
    void notchSizeFromTheInsetAndSideAreas()
    {
        QFETCH(ScreenInfo, screen);
        QFETCH(QSizeF, size);
        QCOMPARE(PanelController::notchSize(screen), size);
        const IslandMetrics metrics = PanelController::metricsFor(screen);
        QCOMPARE(metrics.notchSize, size);
        QCOMPARE(metrics.panelSize, QSizeF(880, 720));
        QCOMPARE(metrics.collapsedSize, QSizeF(280, 34));
        QCOMPARE(metrics.expandedSize, QSizeF(480, 200));
        QCOMPARE(metrics.collapsedRadius, 17.0);
        QCOMPARE(metrics.expandedRadius, 32.0);
        QCOMPARE(metrics.notchRadius, 10.0);
    }

    // The 880-wide panel is centred on the frame and hangs from its top. For right, 1920 + 2560/2
    // − 880/2 = 2760; for the lower screen, −1512 + 756 − 440 = −1196 at y 200.
    void panelHangsFromTheTopCentre_data()
    {
        QTest::addColumn<ScreenInfo>("screen");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("1920 at the origin") << left << QRect(520, 0, 880, 720);
        QTest::newRow("to the right") << right << QRect(1920 + 1280 - 440, 0, 880, 720);
        QTest::newRow("to the left, lower") << plainScreen("D", QRectF(-1512, 200, 1512, 982))
                                            << QRect(-756 - 440, 200, 880, 720);
    }
    void panelHangsFromTheTopCentre()
    {
        QFETCH(ScreenInfo, screen);
        QFETCH(QRect, rect);
        QCOMPARE(PanelController::panelRect(screen), rect);
    }

    // With right as the main screen under auto, the panel lands on it and hosts the controller's
    // hosting view. One lock observer is installed. The input regions are panel-local: the
    // 196-wide notch starts at (880 − 196)/2 = 342 and the 280-wide catcher at (880 − 280)/2 =
    // 300.
    void showPanelPlacesAndShowsTheIsland()
    {
        PanelFixture f;
        f.screens.setScreens({left, right}, 1);
        f.settings.displayTarget = "auto";
        f.controller.showPanel();

        QCOMPARE(f.panels.size(), 1);
        QCOMPARE(f.panel().frame(), QRect(1920 + 1280 - 440, 0, 880, 720));
        QVERIFY(f.panel().isVisible());
        QCOMPARE(f.model.metrics().notchSize, QSizeF(196, 32));
        QCOMPARE(f.panel().content(), f.controller.hostingView());
        QCOMPARE(f.screenLock.observerCount(), 1);
        // The collapsed island without media: the notch size, centred at the top, and the hover
        // catcher of the collapsed size around it.
        QCOMPARE(f.panel().inputRegions.last(), (QList<QRectF>{QRectF(342, 0, 196, 32), QRectF(300, 0, 280, 34)}));
        // While collapsed, the outline uses the notch radius of 10.
        QCOMPARE(f.panel().outlineRadius, 10.0);
    }

    // Without a screen, neither showPanel nor repositionPanel makes a panel or installs an
    // observer. The first screen to appear does both on the next reposition.
    void noScreenAtLaunchShowsThePanelOnceOneAppears()
    {
        PanelFixture f;
        f.screens.setScreens({}, -1);
        f.controller.showPanel();
        QVERIFY(f.panels.isEmpty());
        QCOMPARE(f.screenLock.observerCount(), 0);

        f.controller.repositionPanel();
        QVERIFY(f.panels.isEmpty());

        f.screens.setScreens({left});
        f.controller.repositionPanel();
        QCOMPARE(f.panels.size(), 1);
        QVERIFY(f.panel().isVisible());
        QCOMPARE(f.screenLock.observerCount(), 1);
    }

    // Changing the target moves the same panel and swaps the notch from 196 to 185 wide. The notch
    // region then starts at (880 − 185)/2 = 347.5, and the root view stays the same widget.
    void repositionMovesTheSamePanelAndKeepsItsWidgets()
    {
        PanelFixture f;
        f.screens.setScreens({left, notched}, 0);
        f.settings.displayTarget = "AAAA";
        f.controller.showPanel();
        QWidget* hosted = f.controller.rootView();
        QCOMPARE(f.model.metrics().notchSize, QSizeF(196, 32));

        f.settings.displayTarget = "CCCC";
        f.controller.repositionPanel();
        QCOMPARE(f.panels.size(), 1);
        QCOMPARE(f.panel().frame(), QRect(-756 - 440, 0, 880, 720));
        QCOMPARE(f.model.metrics().notchSize, QSizeF(185, 32));
        QCOMPARE(f.controller.rootView(), hosted);
        QCOMPARE(f.panel().inputRegions.last(), (QList<QRectF>{QRectF(347.5, 0, 185, 32), QRectF(300, 0, 280, 34)}));

        // No target any more: the panel stays where it is.
        f.screens.setScreens({}, -1);
        f.controller.repositionPanel();
        QCOMPARE(f.panel().frame(), QRect(-756 - 440, 0, 880, 720));
    }

    void inputRegionFollowsTheIslandAndTheCatcher()
    {
        PanelFixture f;
        f.screens.setScreens({left});
        f.controller.showPanel();
        FakePanelWindow& panel = f.panel();
        const QRectF catcher(300, 0, 280, 34);

        // An island that covers the catcher is the whole region.
        f.model.showHUD(HUDKind::volume, 0.5);
        // The 288 by 70 volume HUD covers the catcher, so the region is the island alone at (880 −
        // 288)/2 = 296. After 2 s of virtual time, the notch and catcher return.
        QCOMPARE(panel.inputRegions.last(), QList<QRectF>{QRectF(296, 0, 288, 70)});
        f.scheduler.advance(2);
        QCOMPARE(panel.inputRegions.last(), (QList<QRectF>{QRectF(342, 0, 196, 32), catcher}));

        // A banner narrower than the catcher leaves its ends sticking out.
        f.model.showActivity(LiveActivity::lock());
        f.scheduler.runDue();
        // The 270-wide lock banner sits at (880 − 270)/2 = 305. It is narrower than the 280-wide
        // catcher, so both rectangles are sent.
        QCOMPARE(panel.inputRegions.last(), (QList<QRectF>{QRectF(305, 0, 270, 86), catcher}));
        f.scheduler.advance(3);

        f.model.setState(IslandState::expanded);
        // The 480 by 200 expanded island starts at (880 − 480)/2 = 200 and covers the catcher, and
        // the outline takes the expanded radius of 32.
        QCOMPARE(panel.inputRegions.last(), QList<QRectF>{QRectF(200, 0, 480, 200)});
        QCOMPARE(panel.outlineRadius, 32.0);

        // The tray's drop flag is not the model's, yet changes the island.
        f.model.shelf().dropActive = true;
        QCOMPARE(panel.inputRegions.last(), QList<QRectF>{QRectF(200, 0, 480, 172)});

        // Assignments that change nothing are not passed on.
        const int applied = panel.inputRegions.size();
        f.model.expandedContentHeight = 150.0;
        f.model.shelf().dropActive = true;
        QCOMPARE(panel.inputRegions.size(), applied);
    }

    // Setting expanded again does not hand the keyboard back. Only the change to idle does it,
    // once, leaving the panel without focus.
    void aCollapsingIslandHandsBackTheKeyboard()
    {
        PanelFixture f;
        f.screens.setScreens({left});
        f.controller.showPanel();
        FakePanelWindow& panel = f.panel();
        f.model.setState(IslandState::expanded);
        panel.takeKeyboardFocus();
        f.model.setState(IslandState::expanded);
        QCOMPARE(panel.handBacks, 0);
        f.model.setState(IslandState::idle);
        QCOMPARE(panel.handBacks, 1);
        QVERIFY(!panel.hasKeyboardFocus);
    }

    // The model sits in a unique_ptr so it can be destroyed while the controller lives. Afterwards
    // both rects are empty, and hit testing at (440, 10), inside the former island, finds no
    // widget.
    void islandRectIsEmptyOnceTheModelIsGone()
    {
        auto fixture = std::make_unique<IslandModelFixture>();
        FakeScreenProvider screens;
        screens.setScreens({left});
        FakeScreenLockMonitor screenLock;
        PanelController controller(
            fixture->views(screens), screenLock, [] { return std::make_unique<FakePanelWindow>(); },
            &PassthroughHostingView::create);
        controller.showPanel();
        QCOMPARE(controller.currentIslandRect(), QRectF(342, 0, 196, 32));
        fixture.reset();
        QCOMPARE(controller.currentIslandRect(), QRectF());
        QCOMPARE(controller.hoverCatcherRect(), QRectF());
        QCOMPARE(qobject_cast<PassthroughHostingView*>(controller.hostingView())->hitTest(QPointF(440, 10)), nullptr);
        controller.repositionPanel(); // does nothing, and nothing crashes
    }

    // The signal reports only changes, so the first show is translucent without a signal.
    // shapedToIsland makes the next reposition report false, and a second reposition adds nothing.
    // After the flag is cleared, a lock and unlock re-show the panel 0.7 s later, which reports
    // true.
    void translucencyIsReportedWhenThePanelIsShown()
    {
        PanelFixture f;
        f.screens.setScreens({left});
        QList<bool> reported;
        connect(&f.controller, &PanelController::translucencyChanged, this, [&](bool translucent) { reported << translucent; });
        f.controller.showPanel();
        QVERIFY(f.controller.isPanelTranslucent());
        QVERIFY(reported.isEmpty());

        // The compositing manager went away: seen when the panel is next shown or moved.
        f.panel().shapedToIsland = true;
        f.controller.repositionPanel();
        QVERIFY(!f.controller.isPanelTranslucent());
        f.controller.repositionPanel();
        f.panel().shapedToIsland = false;
        f.screenLock.lock();
        f.screenLock.unlock();
        f.scheduler.advance(0.7);
        QCOMPARE(reported, (QList<bool>{false, true}));

        // The panel itself tells of a compositing manager stopping or starting while it is shown.
        f.panel().changeShape(true);
        QVERIFY(!f.controller.isPanelTranslucent());
        f.panel().changeShape(false);
        QCOMPARE(reported, (QList<bool>{false, true, false, true}));
    }

    // After an unlock the panel shows again between 0.69 s and 0.71 s. A lock inside that delay
    // cancels the pending show, and a second unlock restarts the delay. For example, unlocks at 0
    // s and 0.3 s give a single show between 0.9 s and 1.01 s.
    void lockHidesAndUnlockShowsAfterADelay()
    {
        PanelFixture f;
        f.screens.setScreens({left});
        f.controller.showPanel();
        FakePanelWindow& panel = f.panel();

        f.screenLock.lock();
        QVERIFY(!panel.isVisible());
        f.screenLock.unlock();
        f.scheduler.advance(0.69);
        QVERIFY(!panel.isVisible());
        f.scheduler.advance(0.02);
        QVERIFY(panel.isVisible());

        // Locking again within the delay cancels the re-show.
        f.screenLock.lock();
        f.screenLock.unlock();
        f.scheduler.advance(0.5);
        f.screenLock.lock();
        f.scheduler.advance(2);
        QVERIFY(!panel.isVisible());

        // Two unlocks 0.3 s apart: shown once, 0.7 s after the second.
        const int shown = panel.orderFrontCount;
        f.screenLock.unlock();
        f.scheduler.advance(0.3);
        f.screenLock.unlock();
        f.scheduler.advance(0.6);
        QVERIFY(!panel.isVisible());
        f.scheduler.advance(0.11);
        QVERIFY(panel.isVisible());
        f.scheduler.advance(2);
        QCOMPARE(panel.orderFrontCount, shown + 1);
    }

    // Repositioning shows the panel even while the lock is still on.
    void repositionShowsAPanelHiddenByALock()
    {
        PanelFixture f;
        f.screens.setScreens({left});
        f.controller.showPanel();
        f.screenLock.lock();
        f.controller.repositionPanel();
        QVERIFY(f.panel().isVisible());
    }

    // Calling showPanel twice plus an explicit installLockObservers still leaves one panel and one
    // observer.
    void lockObserversAreInstalledOnce()
    {
        PanelFixture f;
        f.screens.setScreens({left});
        f.controller.showPanel();
        f.controller.showPanel();
        f.controller.installLockObservers();
        QCOMPARE(f.panels.size(), 1);
        QCOMPARE(f.screenLock.observerCount(), 1);
    }
};

QTEST_MAIN(TestPanelController)
#include "tst_panelcontroller.moc"
