// The island view in the real panel on a private X server with a window manager and a compositing
// manager, driven by xdotool: hover through the X server's own crossing events, also under the
// volume indicator and during another program's file drag, the context menu, clicks beside the
// island and the input region the X server holds. Time other than the X server's own is virtual.

#include "app/QtScreenProvider.h"
#include "controllers/NowPlayingController.h"
#include "controllers/ShelfController.h"
#include "island/ExpandedContent.h"
#include "island/IslandChrome.h"
#include "island/IslandView.h"
#include "island/NowPlayingHero.h"
#include "island/NowPlayingScrubber.h"
#include "island/PassthroughHostingView.h"
#include "model/IslandOverlays.h"
#include "model/PanelController.h"
#include "paint/IslandShape.h"
#include "platform/linux/NotchPanel.h"
#include "platform/linux/X11PanelHints.h"
#include "support/DragSourceClient.h"
#include "support/IslandTestServices.h"
#include "support/LoadedMachine.h"
#include "support/PartialRepaint.h"
#include "support/PlayingSnapshot.h"
#include "support/PrivateXSession.h"
#include "support/SecondClient.h"
#include "support/TrayFixture.h"
#include "support/Xdotool.h"

#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QMenu>
#include <QScopeGuard>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTest>

namespace {

QPainterPath islandOutline(const QRectF& rect, double bottomRadius)
{
    return IslandShape::outline(rect, bottomRadius);
}

QRegion readBackInputRegion(WId window)
{
    QRegion region;
    for (const QRect& rect : X11PanelHints::inputRegion(window).value_or(QList<QRect>{QRect(-1, -1, 1, 1)}))
        region += rect;
    return region;
}

/// Counts presses that reach a widget.
struct PressCounter : QObject {
    int presses = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            ++presses;
        return false;
    }
};

/// The island view as the program hosts it, in the real panel.
struct IslandPanel : IslandModelFixture {
    QtScreenProvider qtScreens{scheduler};
    FakeScreenLockMonitor screenLock;
    PanelController controller{views(qtScreens), screenLock,
                               [] { return std::make_unique<NotchPanel>(&islandOutline); },
                               &PassthroughHostingView::create};

    IslandPanel()
    {
        // The pointer starts well away from the panel.
        xdotool({"mousemove", "5", "900"});
        IslandView::hostIn(controller);
        controller.showPanel();
    }
    NotchPanel& panel() { return *static_cast<NotchPanel*>(controller.panel()); }
    IslandView& view() { return *static_cast<IslandView*>(controller.rootView()); }
    double ratio() { return panel().devicePixelRatioF(); }
    /// A point of the panel (points) as a screen position in device pixels.
    QStringList screenArguments(QPointF point)
    {
        const QPointF global = (QPointF(panel().geometry().topLeft()) + point) * ratio();
        return {QString::number(qRound(global.x())), QString::number(qRound(global.y()))};
    }
    void pointerTo(QPointF point) { xdotool(QStringList{"mousemove"} + screenArguments(point)); }
    /// Moves the pointer to `point` of the panel until the view has `seen` it: the window manager
    /// may still be placing the panel when a test begins, and a pointer put beside it meets nothing.
    bool pointerReaches(QPointF point, const std::function<bool()>& seen)
    {
        const QDeadlineTimer deadline(LoadedMachine::waitMs);
        while (!deadline.hasExpired()) {
            if (QProcess::execute("xdotool", QStringList{"mousemove"} + screenArguments(point)) != 0)
                return false;
            if (QTest::qWaitFor(seen, 200))
                return true;
        }
        return false;
    }
    void pointerAway() { xdotool({"mousemove", "5", QString::number(qRound(900 * ratio()))}); }
    /// A point of the screen given as fractions of its size, in device pixels.
    QStringList screenFraction(double x, double y)
    {
        const QSizeF screen = QSizeF(QGuiApplication::primaryScreen()->geometry().size()) * ratio();
        return {QString::number(qRound(screen.width() * x)), QString::number(qRound(screen.height() * y))};
    }
    QRegion devicePixels(const QList<QRectF>& rects) { return NotchPanel::devicePixelRegion(rects, ratio()); }
};

QMenu* shownMenu()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible())
            return menu;
    }
    return nullptr;
}

} // namespace

class TestIslandViewX11 : public QObject {
    Q_OBJECT

private slots:
    void hoverExpandsAfterTheDelayAndLeavingCollapses()
    {
        IslandPanel f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.panel(), LoadedMachine::waitMs));
        QVERIFY(f.pointerReaches({440, 12}, [&] { return f.view().hover().isInIsland(); }));
        QCOMPARE(f.model.state(), IslandState::idle);
        f.scheduler.advance(SettingsDefaults::hoverDelay / 2);
        QCOMPARE(f.model.state(), IslandState::idle);
        f.scheduler.advance(SettingsDefaults::hoverDelay);
        QCOMPARE(f.model.state(), IslandState::expanded);
        QCOMPARE(f.view().contentKind(), IslandContentKind::expanded);

        f.pointerAway();
        QTRY_VERIFY(!f.view().hover().isInIsland());
        f.scheduler.advance(3);
        QCOMPARE(f.model.state(), IslandState::idle);
        QCOMPARE(f.view().contentKind(), IslandContentKind::collapsed);
    }

    void catcherStripBesideTheIsland_data()
    {
        QTest::addColumn<double>("stay");
        QTest::addColumn<bool>("expandsMeanwhile");
        // The catcher is 280 wide from x 300; the island 196 wide from x 342.
        QTest::newRow("crossed quickly") << 0.0 << false;
        QTest::newRow("stayed past the delay") << 0.5 << true;
    }

    void catcherStripBesideTheIsland()
    {
        QFETCH(double, stay);
        QFETCH(bool, expandsMeanwhile);
        IslandPanel f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.panel(), LoadedMachine::waitMs));
        QVERIFY(f.pointerReaches({310, 10}, [&] { return f.view().hover().isInCatcher(); }));
        QVERIFY(!f.view().hover().isInIsland());
        f.scheduler.advance(stay);
        QCOMPARE(f.model.state() == IslandState::expanded, expandsMeanwhile);

        f.pointerAway();
        QTRY_VERIFY(!f.view().hover().isInCatcher() && !f.view().hover().isInIsland());
        f.scheduler.advance(3);
        QCOMPARE(f.model.state(), IslandState::idle);
    }

    void indicatorOverTheOpenIslandKeepsItOpenUnderAPointerAtRest()
    {
        IslandPanel f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.panel(), LoadedMachine::waitMs));
        const WId id = f.panel().winId();
        QVERIFY(f.pointerReaches({440, 12}, [&] { return f.view().hover().isInIsland(); }));
        f.scheduler.advance(SettingsDefaults::hoverDelay + 0.05);
        QCOMPARE(f.model.state(), IslandState::expanded);
        const QRectF open = f.view().islandRect();
        // Resting on the open island below the indicator's reach (it is 70 points high).
        f.pointerTo({440, 150});
        QTest::qWait(300);
        QVERIFY(f.view().hover().isInIsland());

        f.model.showHUD(HUDKind::volume, 0.5);
        QCOMPARE(f.view().contentKind(), IslandContentKind::hud);
        QCOMPARE(f.view().islandRect().size(), IslandOverlays::hudSize);
        QTest::qWait(300);
        QVERIFY(f.view().hover().isInIsland());
        f.scheduler.advance(SettingsDefaults::autoCollapse + 0.1);
        QCOMPARE(f.model.state(), IslandState::expanded);
        // The pointer area is still the open island's, so the X server tells of no leaving.
        QCOMPARE(readBackInputRegion(id), f.devicePixels({open}));
        // The indicator ends over the still open island: the card is back.
        f.scheduler.advance(IslandOverlays::hudHold);
        QVERIFY(!f.model.hud().has_value());
        QCOMPARE(f.view().contentKind(), IslandContentKind::expanded);
        QCOMPARE(f.view().islandRect(), open);

        // Leaving the open island's frame while the indicator shows still lets it go.
        f.model.showHUD(HUDKind::brightness, 0.25);
        f.pointerAway();
        QTRY_VERIFY(!f.view().hover().isInIsland());
        f.scheduler.advance(SettingsDefaults::autoCollapse + 0.1);
        QCOMPARE(f.model.state(), IslandState::idle);
        QCOMPARE(readBackInputRegion(id), f.devicePixels({f.view().islandRect()}));
    }

    void fileDragAcrossTheIslandLetsItGo_data()
    {
        QTest::addColumn<bool>("dropOnIsland");
        QTest::newRow("released elsewhere") << false;
        QTest::newRow("dropped on the island") << true;
    }

    void fileDragAcrossTheIslandLetsItGo()
    {
        QFETCH(bool, dropOnIsland);
        IslandPanel f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.panel(), LoadedMachine::waitMs));
        TrayFixture files;
        const QString path = files.out(QStringLiteral("passing through.txt"));
        TrayFixture::write(path, "on its way elsewhere");
        SecondClient source(dragSourceArguments(path));
        QVERIFY(source.waitUntilReady());

        // From the other program's window over the collapsed island, then on across the open
        // island to the drop point: on it, or far away where no window takes files.
        const double pressAt = DragSourceClient::top + DragSourceClient::height / 2;
        const QStringList release = dropOnIsland ? f.screenArguments({440, 110}) : f.screenFraction(0.92, 0.4);
        QProcess pointer;
        pointer.start(QStringLiteral("xdotool"),
                      QStringList{"mousemove"} + f.screenFraction(0.1, pressAt)
                          + QStringList{"sleep", "0.2", "mousedown", "1", "sleep", "0.2", "mousemove"}
                          + f.screenFraction(0.12, pressAt - 0.02) + QStringList{"sleep", "0.3", "mousemove"}
                          + f.screenArguments(f.view().islandRect().center())
                          + QStringList{"sleep", "0.8", "mousemove"} + f.screenArguments({440, 100})
                          + QStringList{"sleep", "0.5", "mousemove"} + release
                          + QStringList{"sleep", "0.5", "mouseup", "1"});
        QTRY_COMPARE_WITH_TIMEOUT(pointer.state(), QProcess::NotRunning, LoadedMachine::waitMs);
        QCOMPARE(pointer.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(source.canReadLine(), LoadedMachine::waitMs);
        QVERIFY(source.readLine().startsWith("done"));
        // The source is done once it has sent the drop, which the panel may not have handled yet.
        // Then it has heard the drag go: dropped on the island, the drop stands for the pointer
        // resting there; released elsewhere, the drag left the island.
        QTRY_VERIFY_WITH_TIMEOUT(!f.model.shelf().dropActive(), LoadedMachine::waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(f.view().hover().isInIsland(), dropOnIsland, LoadedMachine::waitMs);

        // The drag opened the island on the Files facet.
        QCOMPARE(f.model.state(), IslandState::expanded);
        f.scheduler.advance(SettingsDefaults::autoCollapse + 0.1);
        QCOMPARE(f.model.state(), dropOnIsland ? IslandState::expanded : IslandState::idle);
        if (!dropOnIsland)
            return;
        // Dropped on it, the island stays open under the pointer and lets go once it leaves.
        f.pointerAway();
        QTRY_VERIFY(!f.view().hover().isInIsland());
        f.scheduler.advance(SettingsDefaults::autoCollapse + 0.1);
        QCOMPARE(f.model.state(), IslandState::idle);
    }

    void scrubberDraggedOffTheIslandHoldsItUntilTheRelease_data()
    {
        QTest::addColumn<QPointF>("releaseAt");
        QTest::addColumn<double>("seek");
        // Far beside and below the open island, outside its input area.
        QTest::newRow("past the end") << QPointF(860, 420) << 200.0;
        QTest::newRow("before the start") << QPointF(20, 420) << 0.0;
    }
    void scrubberDraggedOffTheIslandHoldsItUntilTheRelease()
    {
        QFETCH(QPointF, releaseAt);
        QFETCH(double, seek);
        IslandPanel f;
        f.model.nowPlaying().snapshot = playingSnapshot(QStringLiteral("Song"), QStringLiteral("Band"), false);
        QVERIFY(QTest::qWaitForWindowExposed(&f.panel(), LoadedMachine::waitMs));
        QVERIFY(f.pointerReaches({440, 12}, [&] { return f.view().hover().isInIsland(); }));
        f.scheduler.advance(SettingsDefaults::hoverDelay + 0.05);
        QCOMPARE(f.model.state(), IslandState::expanded);
        f.scheduler.advance(1); // the island has grown and the card faded in
        QVERIFY(f.view().expandedContent());
        QPointer<NowPlayingScrubber> scrubber = f.view().expandedContent()->hero().scrubber();
        const QPointF knob = scrubber->mapTo(&f.panel(), QPointF(scrubber->width() / 2.0, scrubber->height() / 2.0));
        QVERIFY(f.pointerReaches(knob, [&] { return scrubber->rect().contains(scrubber->mapFromGlobal(QCursor::pos())); }));

        xdotool({"mousedown", "1"});
        // A failing check must not leave the button down for the tests after it.
        const auto letGo = qScopeGuard([] { QProcess::execute("xdotool", {"mouseup", "1"}); });
        QTRY_VERIFY(scrubber->isSliderDown());
        f.pointerTo(releaseAt);
        QTRY_COMPARE(f.view().expandedContent()->hero().dragFraction(), std::optional(seek / 200));
        // Held far longer than the collapse delay: the card stays under the button.
        f.scheduler.advance(SettingsDefaults::autoCollapse + 0.5);
        QCOMPARE(f.model.state(), IslandState::expanded);
        QVERIFY(scrubber);

        xdotool({"mouseup", "1"});
        QTRY_COMPARE(f.model.nowPlaying().snapshot().elapsed, seek);
        // Once let go, the pointer outside lets the island go as usual.
        QTRY_VERIFY(!f.view().hover().isInIsland());
        f.scheduler.advance(SettingsDefaults::autoCollapse + 0.1);
        QCOMPARE(f.model.state(), IslandState::idle);
    }

    void tabReachesTheCardsControlsWithTheirRing()
    {
        IslandPanel f;
        f.model.nowPlaying().snapshot = playingSnapshot(QStringLiteral("Song"), QStringLiteral("Band"), false);
        QVERIFY(QTest::qWaitForWindowExposed(&f.panel(), LoadedMachine::waitMs));
        QVERIFY(f.pointerReaches({440, 12}, [&] { return f.view().hover().isInIsland(); }));
        f.scheduler.advance(SettingsDefaults::hoverDelay + 1);
        QCOMPARE(f.model.state(), IslandState::expanded);
        const NowPlayingHero& hero = f.view().expandedContent()->hero();

        // The island has the focus (borrowed for typing, as a click into the note editor does).
        f.panel().takeKeyboardFocus();
        QTRY_VERIFY(f.panel().isActiveWindow());
        const auto focusedName = [] {
            QWidget* focused = QApplication::focusWidget();
            return focused ? focused->accessibleName() : QStringLiteral("nothing");
        };
        for (const QString expected : {"Previous", "Play", "Next", "Position"}) {
            xdotool({"key", "Tab"});
            QTRY_COMPARE(focusedName(), expected);
        }
        QVERIFY(hero.scrubber()->showsFocusRing());
    }

    void rightClickOpensTheMenu()
    {
        IslandPanel f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.panel(), LoadedMachine::waitMs));
        QVERIFY(f.pointerReaches({440, 12}, [&] { return f.view().hover().isInIsland(); }));
        xdotool({"click", "3"});
        QTRY_VERIFY(shownMenu());
        QMenu* menu = shownMenu();
        QStringList texts;
        for (QAction* action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("—") : action->text());
        QCOMPARE(texts, (QStringList{"Nimbrel Settings…", "—", "Quit Nimbrel"}));
        // Escape closes it, and nothing was chosen.
        xdotool({"key", "Escape"});
        QTRY_VERIFY(!shownMenu());
        QCOMPARE(f.quitRequests, 0);
    }

    void clickBesideTheIslandReachesTheWindowBelow()
    {
        QWidget below(nullptr, Qt::FramelessWindowHint);
        below.setGeometry(QGuiApplication::primaryScreen()->geometry().adjusted(0, 0, -20, -20));
        PressCounter presses;
        below.installEventFilter(&presses);
        below.show();
        QVERIFY(QTest::qWaitForWindowExposed(&below, LoadedMachine::waitMs));

        IslandPanel f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.panel(), LoadedMachine::waitMs));
        below.raise();
        below.activateWindow();
        // Beside the catcher, and below the island where the glow and shadow are drawn.
        for (const QPointF at : {QPointF(250, 10), QPointF(440, 60), QPointF(700, 300)}) {
            const int before = presses.presses;
            f.pointerTo(at);
            xdotool({"click", "1"});
            QTRY_COMPARE(presses.presses, before + 1);
        }
        QCOMPARE(f.model.state(), IslandState::idle);
    }

    void pulseFramesShowTheIslandAsItsLayersWould()
    {
        // Around the still island the pulse's frames write the glow with the island's body over
        // it straight into the window's pixels: on screen, after several frames, the island looks
        // as when every layer is blended in turn.
        IslandPanel f;
        f.model.nowPlaying().snapshot = playingSnapshot();
        QVERIFY(QTest::qWaitForWindowExposed(&f.panel(), LoadedMachine::waitMs));
        f.model.hoverEntered(true);
        f.scheduler.advance(2);
        for (int frame = 0; frame < 6; ++frame) {
            f.scheduler.advance(AuraGlow::pulsePeriod);
            QCoreApplication::processEvents();
        }
        IslandChrome& chrome = f.view().chrome();
        QVERIFY(!chrome.coverRegion().isEmpty());
        QVERIFY(chrome.composite().isMade());
        const QRect ring = chrome.glow().pulseRegion().boundingRect().translated(f.view().mapTo(&f.panel(), QPoint())) &
                           f.panel().rect();
        const auto onScreen = [&] {
            // Whatever was painted has reached the screen through the compositing manager.
            QTest::qWait(400);
            const QPoint at = f.panel().mapToGlobal(ring.topLeft());
            return QGuiApplication::primaryScreen()
                ->grabWindow(0, at.x(), at.y(), ring.width(), ring.height())
                .toImage()
                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        };
        const QImage together = onScreen();
        chrome.setPulseComposited(false);
        const QImage layered = onScreen();
        const int difference = largestChannelDifference(together, layered);
        QVERIFY2(difference <= 4, qPrintable(QString::number(difference)));
    }

    void inputRegionIsTheIslandAndTheCatcher()
    {
        IslandPanel f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.panel(), LoadedMachine::waitMs));
        const WId id = f.panel().winId();
        const QRectF catcher = f.view().hoverCatcherRect();
        QCOMPARE(catcher, QRectF(300, 0, 280, 34));
        QCOMPARE(readBackInputRegion(id), f.devicePixels({f.view().islandRect(), catcher}));

        // A lock banner narrower than the catcher and taller: two rectangles.
        f.model.showActivity(LiveActivity::lock());
        f.scheduler.runDue();
        QCOMPARE(readBackInputRegion(id), f.devicePixels({f.view().islandRect(), catcher}));
        QVERIFY(f.view().islandRect().width() < catcher.width());
        f.scheduler.advance(3);

        f.model.setState(IslandState::expanded);
        QCOMPARE(f.view().islandRect(), QRectF(200, 0, 480, 200));
        QCOMPARE(readBackInputRegion(id), f.devicePixels({f.view().islandRect()}));
        f.model.setState(IslandState::idle);
        QCOMPARE(readBackInputRegion(id), f.devicePixels({f.view().islandRect(), catcher}));
    }
};

int main(int argc, char* argv[])
{
    if (isDragSourceClient(argc, argv))
        return runDragSourceClient(argc, argv);
    const char* screen = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? "3840x2160x24" : "1920x1080x24";
    return runOnPrivateXSession<TestIslandViewX11>(argc, argv,
                                                   {.screen = screen, .windowManager = true, .compositor = true});
}
#include "tst_islandview_x11.moc"
