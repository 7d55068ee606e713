// The island view over the real model, settings and frame ticker, in virtual time: the expand's
// spring, the content shown per state, the open facet's handlers, the stored expanded height, the
// menu, and no timer left running while the island rests.

#include "controllers/ClipboardController.h"
#include "controllers/NoteController.h"
#include "controllers/NowPlayingController.h"
#include "controllers/SystemMonitorController.h"
#include "facets/DropZonesOverlay.h"
#include "facets/FacetCard.h"
#include "facets/FacetGeometry.h"
#include "facets/FacetView.h"
#include "island/ActivityOverlay.h"
#include "island/AnimatedBars.h"
#include "island/CollapsedContent.h"
#include "island/ExpandedContent.h"
#include "island/FacetChangeHandlers.h"
#include "island/HUDOverlay.h"
#include "island/IslandBody.h"
#include "island/IslandChrome.h"
#include "island/IslandFrame.h"
#include "island/IslandOutline.h"
#include "island/IslandView.h"
#include "island/NowPlayingHero.h"
#include "paint/IslandShape.h"
#include "platform/fake/FakePointerButtons.h"
#include "support/IslandTestServices.h"
#include "support/PartialRepaint.h"
#include "support/PlayingSnapshot.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QApplication>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <QTest>

namespace {

/// An island view the size of the panel, shown, over `fixture`.
struct ShownIsland {
    IslandModelFixture& fixture;
    IslandView view{fixture.views()};

    explicit ShownIsland(IslandModelFixture& f) : fixture(f)
    {
        view.resize(fixture.model.metrics().panelSize.toSize());
        view.show();
        fixture.scheduler.advance(0.1);
    }

    /// Hovered open, and at rest with everything it shows.
    void expandAndSettle()
    {
        fixture.model.hoverEntered(true);
        fixture.scheduler.advance(2);
        QCoreApplication::processEvents();
    }

    /// A local file dragged onto the middle of the island.
    void dragFileOver(const QString& path)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(view.islandRect().center().toPoint(), Qt::CopyAction | Qt::MoveAction, &data,
                              Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &enter);
    }
};

/// Which content class `widget` is, by the kind it stands for.
std::optional<IslandContentKind> kindOfWidget(QWidget* widget)
{
    if (dynamic_cast<HUDOverlay*>(widget))
        return IslandContentKind::hud;
    if (dynamic_cast<ActivityOverlay*>(widget))
        return IslandContentKind::activity;
    if (dynamic_cast<DropZonesOverlay*>(widget))
        return IslandContentKind::dropZones;
    if (dynamic_cast<ExpandedContent*>(widget))
        return IslandContentKind::expanded;
    if (dynamic_cast<CollapsedContent*>(widget))
        return IslandContentKind::collapsed;
    return std::nullopt;
}

using Facet = std::optional<IslandFacet>;

} // namespace

Q_DECLARE_METATYPE(IslandContentKind)
Q_DECLARE_METATYPE(IslandFacet)
Q_DECLARE_METATYPE(std::optional<IslandFacet>)

class TestIslandView : public QObject {
    Q_OBJECT

private slots:
    void expandFollowsTheSpring()
    {
        IslandModelFixture fixture;
        IslandView view(fixture.views());
        view.resize(fixture.model.metrics().panelSize.toSize());
        view.show();
        fixture.scheduler.advance(0.1);
        const double collapsedWidth = view.frame().rect().width();
        QCOMPARE(view.contentKind(), IslandContentKind::collapsed);

        fixture.model.hoverEntered(true);
        fixture.scheduler.advance(SettingsDefaults::hoverDelay);
        QCOMPARE(fixture.model.state(), IslandState::expanded);
        QCOMPARE(view.contentKind(), IslandContentKind::expanded);
        QCOMPARE(view.frame().rect().width(), collapsedWidth);
        fixture.scheduler.advance(0.286);
        QVERIFY2(qAbs(view.frame().rect().width() - 495.4) < 1.0,
                 qPrintable(QString::number(view.frame().rect().width())));
        // The content is laid out at the size the island is going to.
        QCOMPARE(view.islandRect().width(), fixture.model.metrics().expandedSize.width());
        fixture.scheduler.advance(3);
        QCOMPARE(view.frame().rect().width(), fixture.model.metrics().expandedSize.width());
    }

    void contentFollowsPrecedence_data()
    {
        QTest::addColumn<bool>("hud");
        QTest::addColumn<QString>("activity");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<bool>("dragging");
        QTest::addColumn<IslandContentKind>("shown");
        using K = IslandContentKind;
        QTest::newRow("at rest") << false << "" << false << false << K::collapsed;
        QTest::newRow("expanded") << false << "" << true << false << K::expanded;
        QTest::newRow("file dragged over the expanded island") << false << "" << true << true << K::dropZones;
        QTest::newRow("a banner while expanded") << false << "charging" << true << false << K::activity;
        QTest::newRow("a banner over a drag") << false << "charging" << true << true << K::activity;
        QTest::newRow("the lock banner at rest") << false << "lock" << false << false << K::activity;
        QTest::newRow("the indicator at rest") << true << "" << false << false << K::hud;
        QTest::newRow("the indicator while expanded") << true << "" << true << false << K::hud;
        QTest::newRow("the indicator over a drag") << true << "" << true << true << K::hud;
        QTest::newRow("the indicator over a banner") << true << "lock" << false << false << K::hud;
    }

    void contentFollowsPrecedence()
    {
        QFETCH(bool, hud);
        QFETCH(QString, activity);
        QFETCH(bool, expanded);
        QFETCH(bool, dragging);
        QFETCH(IslandContentKind, shown);
        IslandModelFixture fixture;
        ShownIsland island(fixture);
        QTemporaryFile file;
        QVERIFY(file.open());

        if (expanded)
            fixture.model.setState(IslandState::expanded);
        if (dragging)
            island.dragFileOver(file.fileName());
        if (activity == QLatin1String("charging"))
            fixture.model.showActivity(LiveActivity::charging(80));
        else if (activity == QLatin1String("lock"))
            fixture.model.showActivity(LiveActivity::lock());
        if (hud)
            fixture.model.showHUD(HUDKind::volume, 0.5);
        fixture.scheduler.runDue();

        QCOMPARE(island.view.contentKind(), shown);
        QCOMPARE(kindOfWidget(island.view.content()), std::optional(shown));
        QVERIFY(island.view.content()->isVisibleTo(&island.view));
        // Once the fades are over (before the indicator's hold ends), what is shown is whole and
        // nothing else shows.
        for (int frame = 0; frame < 75 && island.view.contentSwitcher().isFading(); ++frame)
            fixture.scheduler.advance(1.0 / 60);
        QCOMPARE(island.view.contentKind(), shown);
        QVERIFY(island.view.contentSwitcher().leaving().isEmpty());
        QCOMPARE(island.view.content()->graphicsEffect(), nullptr);
        const QWidget* host = island.view.content()->parentWidget();
        for (QWidget* child : host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child != island.view.content())
                QVERIFY2(!child->isVisibleTo(&island.view), child->metaObject()->className());
        }
    }

    void switchFadesTheOutgoingContentAway()
    {
        IslandModelFixture fixture;
        ShownIsland island(fixture);
        QPointer<QWidget> collapsed = island.view.content();
        QVERIFY(dynamic_cast<CollapsedContent*>(collapsed.data()));

        // The model animates the change with its expand spring, and the fades follow it.
        fixture.model.setState(IslandState::expanded);
        QCOMPARE(island.view.contentKind(), IslandContentKind::expanded);
        QCOMPARE(island.view.contentSwitcher().leaving(), QList<QWidget*>{collapsed.data()});
        fixture.scheduler.advance(0.15);
        QVERIFY(collapsed && island.view.contentSwitcher().leaving().contains(collapsed.data()));
        fixture.scheduler.advance(3);
        // Gone once faded, not merely hidden; the expanded content stays.
        QVERIFY(!collapsed);
        QVERIFY(island.view.contentSwitcher().leaving().isEmpty());
        QCOMPARE(island.view.content(), island.view.expandedContent());

        // Collapsing drops the expanded content after its fade.
        QPointer<QWidget> expanded = island.view.content();
        fixture.model.setState(IslandState::idle);
        QVERIFY(island.view.expandedContent() == nullptr);
        QVERIFY(expanded);
        fixture.scheduler.advance(3);
        QVERIFY(!expanded);
        QVERIFY(dynamic_cast<CollapsedContent*>(island.view.content()));
    }

    void facetSwitchesSystemSamplingOnRealChanges_data()
    {
        QTest::addColumn<QList<Facet>>("facets");
        QTest::addColumn<QList<bool>>("calls");
        QTest::newRow("system opened and closed")
            << QList<Facet>{IslandFacet::system, std::nullopt} << QList<bool>{true, false};
        QTest::newRow("the same facet again calls nothing")
            << QList<Facet>{IslandFacet::system, IslandFacet::system, IslandFacet::clipboard, IslandFacet::clipboard}
            << QList<bool>{true, false};
        QTest::newRow("another facet than system")
            << QList<Facet>{IslandFacet::note, IslandFacet::files} << QList<bool>{false, false};
        QTest::newRow("none when none is open calls nothing") << QList<Facet>{std::nullopt} << QList<bool>{};
    }

    void facetSwitchesSystemSamplingOnRealChanges()
    {
        QFETCH(QList<Facet>, facets);
        QFETCH(QList<bool>, calls);
        IslandModelFixture fixture;
        Published<Facet> facet{nullptr, std::nullopt};
        QList<bool> recorded;
        FacetChangeHandlers handlers(fixture.model, fixture.scheduler, facet, [&](bool on) { recorded << on; });
        for (const Facet& open : facets)
            facet = open;
        QCOMPARE(recorded, calls);
    }

    void systemFacetOfTheViewSamplesTheMonitor()
    {
        IslandModelFixture fixture;
        ShownIsland island(fixture);
        fixture.model.setState(IslandState::expanded);
        QVERIFY(!fixture.model.system().isSampling());
        island.view.facet = IslandFacet::system;
        QVERIFY(fixture.model.system().isSampling());
        island.view.facet = IslandFacet::clipboard;
        QVERIFY(!fixture.model.system().isSampling());
        island.view.facet = IslandFacet::system;
        QVERIFY(fixture.model.system().isSampling());
        // Collapsing closes the facet, and so stops the sampling.
        fixture.model.setState(IslandState::idle);
        QCOMPARE(island.view.facet(), Facet());
        QVERIFY(!fixture.model.system().isSampling());
    }

    void facetClosesWithTheIslandOrABanner_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<Facet>("open");
        QTest::newRow("collapse") << "collapse" << Facet();
        QTest::newRow("peek") << "peek" << Facet();
        QTest::newRow("banner") << "banner" << Facet();
        QTest::newRow("indicator keeps it") << "indicator" << Facet(IslandFacet::note);
    }

    void facetClosesWithTheIslandOrABanner()
    {
        QFETCH(QString, event);
        QFETCH(Facet, open);
        IslandModelFixture fixture;
        ShownIsland island(fixture);
        fixture.model.setState(IslandState::expanded);
        island.view.facet = IslandFacet::note;
        if (event == QLatin1String("collapse"))
            fixture.model.setState(IslandState::idle);
        else if (event == QLatin1String("peek"))
            fixture.model.setState(IslandState::peek);
        else if (event == QLatin1String("banner"))
            fixture.model.showActivity(LiveActivity::charging(50));
        else
            fixture.model.showHUD(HUDKind::brightness, 0.3);
        fixture.scheduler.runDue();
        QCOMPARE(island.view.facet(), open);
    }

    void requestedFacetOpensAndIsResetOnTheNextTurn()
    {
        IslandModelFixture fixture;
        ShownIsland island(fixture);
        fixture.model.setState(IslandState::expanded);
        // Every observer of the request, including later ones, sees it within its notification.
        QList<Facet> seen;
        Subscription later =
            fixture.model.requestedFacet.subscribeLater([&](const Facet& requested) { seen << requested; });
        fixture.model.requestedFacet = IslandFacet::clipboard;
        QCOMPARE(island.view.facet(), Facet(IslandFacet::clipboard));
        QCOMPARE(fixture.model.requestedFacet(), Facet(IslandFacet::clipboard));
        QCOMPARE(seen, QList<Facet>{IslandFacet::clipboard});
        fixture.scheduler.runDue();
        QCOMPARE(fixture.model.requestedFacet(), Facet());
        QCOMPARE(seen, (QList<Facet>{IslandFacet::clipboard, std::nullopt}));
        // The reset does not close what was opened; a second request opens another facet.
        QCOMPARE(island.view.facet(), Facet(IslandFacet::clipboard));
        fixture.model.requestedFacet = IslandFacet::system;
        QCOMPARE(island.view.facet(), Facet(IslandFacet::system));
        QVERIFY(fixture.model.system().isSampling());
        fixture.scheduler.runDue();
        QCOMPARE(fixture.model.requestedFacet(), Facet());
    }

    void aHoldEndsOnceItsButtonIsFoundUp_data()
    {
        QTest::addColumn<bool>("upOnLeaving");
        QTest::addColumn<bool>("upBeforeTheCollapse");
        QTest::addColumn<bool>("collapses");
        // The release went elsewhere (a menu, another client's grab) before or after the pointer
        // left; or the button is still down, as while the scrubber is dragged past the edge.
        QTest::newRow("up when leaving") << true << true << true;
        QTest::newRow("up by the time it would collapse") << false << true << true;
        QTest::newRow("held throughout") << false << false << false;
    }
    void aHoldEndsOnceItsButtonIsFoundUp()
    {
        QFETCH(bool, upOnLeaving);
        QFETCH(bool, upBeforeTheCollapse);
        QFETCH(bool, collapses);
        IslandModelFixture fixture;
        FakePointerButtons buttons;
        ViewEnvironment environment = fixture.views();
        environment.pointerButtons = &buttons;
        IslandView view(environment);
        view.resize(fixture.model.metrics().panelSize.toSize());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QWindow* window = view.windowHandle();
        const QPoint onCard = view.islandRect().center().toPoint();
        // From off the island (a move to where the pointer already is would not be one).
        QTest::mouseMove(window, QPoint(5, 500));
        QTest::mouseMove(window, onCard);
        QTRY_VERIFY(view.hover().isInIsland());
        fixture.scheduler.advance(2);
        QCOMPARE(fixture.model.state(), IslandState::expanded);

        buttons.leftDown = true;
        QTest::mousePress(window, Qt::LeftButton, {}, view.islandRect().center().toPoint());
        const auto letGo = qScopeGuard([&] { QTest::mouseRelease(window, Qt::LeftButton, {}, onCard); });
        QVERIFY(view.hover().isHeld());
        // Its release never reaches the island; the pointer leaves the panel.
        buttons.leftDown = !upOnLeaving;
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(window, &leave);
        QCOMPARE(view.hover().isHeld(), !upOnLeaving);
        buttons.leftDown = !upBeforeTheCollapse;
        fixture.scheduler.advance(SettingsDefaults::autoCollapse + 0.05);
        fixture.scheduler.advance(SettingsDefaults::autoCollapse + 0.05);
        QCOMPARE(view.hover().isHeld(), !collapses);
        QCOMPARE(fixture.model.state(), collapses ? IslandState::idle : IslandState::expanded);
        // One question when leaving and at most one more: the button is never polled.
        QVERIFY2(buttons.questions <= 2, qPrintable(QString::number(buttons.questions)));
    }

    void aHoldEndsWhenTheMenuThatTookItsReleaseCloses()
    {
        IslandModelFixture fixture;
        FakePointerButtons buttons;
        ViewEnvironment environment = fixture.views();
        environment.pointerButtons = &buttons;
        IslandView view(environment);
        view.resize(fixture.model.metrics().panelSize.toSize());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QWindow* window = view.windowHandle();
        const QPoint onCard = view.islandRect().center().toPoint();
        // From off the island (a move to where the pointer already is would not be one).
        QTest::mouseMove(window, QPoint(5, 500));
        QTest::mouseMove(window, onCard);
        QTRY_VERIFY(view.hover().isInIsland());
        buttons.leftDown = true;
        QTest::mousePress(window, Qt::LeftButton, {}, onCard);
        const auto letGo = qScopeGuard([&] { QTest::mouseRelease(window, Qt::LeftButton, {}, onCard); });
        QVERIFY(view.hover().isHeld());

        QContextMenuEvent context(QContextMenuEvent::Mouse, onCard, view.mapToGlobal(onCard));
        QCoreApplication::sendEvent(&view, &context);
        QMenu* menu = view.findChild<QMenu*>();
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        buttons.leftDown = false; // let go while the menu had the pointer
        menu->close();
        QTRY_VERIFY(!view.hover().isHeld());
    }

    void storedHeight_data()
    {
        QTest::addColumn<double>("reported");
        QTest::addColumn<bool>("stored");
        QTest::newRow("nothing measured") << 1.0 << false;
        QTest::newRow("within half a point") << 200.4 << false;
        QTest::newRow("taller") << 260.0 << true;
        QTest::newRow("shorter") << 150.0 << true;
    }

    void storedHeight()
    {
        QFETCH(double, reported);
        QFETCH(bool, stored);
        IslandModelFixture fixture;
        fixture.model.expandedContentHeight = 200.0;
        IslandView view(fixture.views());
        view.reportContentHeight(reported);
        QCOMPARE(fixture.model.expandedContentHeight(), stored ? reported : 200.0);
    }

    void menuSettingsAndQuit()
    {
        IslandModelFixture fixture;
        IslandView view(fixture.views());
        QMenu* menu = view.buildContextMenu(&view);
        const QList<QAction*> actions = menu->actions();
        QCOMPARE(actions.size(), 3);
        QCOMPARE(actions[0]->text(), QStringLiteral("Nimbrel Settings…"));
        QVERIFY(actions[1]->isSeparator());
        QCOMPARE(actions[2]->text(), QStringLiteral("Quit Nimbrel"));
        actions[2]->trigger();
        QCOMPARE(fixture.quitRequests, 1);
    }

    void shadowFollowsSettingAndTranslucency_data()
    {
        QTest::addColumn<bool>("showShadow");
        QTest::addColumn<bool>("translucent");
        QTest::addColumn<bool>("shadowDrawn");
        QTest::newRow("shown") << true << true << true;
        QTest::newRow("turned off") << false << true << false;
        QTest::newRow("no compositing manager") << true << false << false;
    }

    void shadowFollowsSettingAndTranslucency()
    {
        QFETCH(bool, showShadow);
        QFETCH(bool, translucent);
        QFETCH(bool, shadowDrawn);
        IslandModelFixture fixture;
        fixture.settings.showShadow = showShadow;
        IslandView view(fixture.views());
        view.setPanelTranslucent(translucent);
        view.resize(fixture.model.metrics().panelSize.toSize());
        view.show();
        fixture.scheduler.advance(10);
        const QImage image = view.grab().toImage();
        const QRectF island = view.frame().rect();
        // The body is opaque black; below it, where the shadow falls, only the shadow draws.
        const QColor body = image.pixelColor(island.center().toPoint());
        QCOMPARE(body.alpha(), 255);
        QVERIFY(body.value() < 10);
        const QColor below = image.pixelColor(QPoint(int(island.center().x()), int(island.bottom() + 20)));
        QCOMPARE(below.alpha() > 20, shadowDrawn);
    }

    void flashesRepaintEverythingTheyChange()
    {
        // Flashes repaint only around the outline; what they leave out must not have changed.
        IslandModelFixture fixture;
        ShownIsland island(fixture);
        island.expandAndSettle();
        // At the screen's ratio, as the window draws (a scaled run makes it 2).
        const double ratio = island.view.devicePixelRatioF();
        auto panelImage = [&] {
            QImage image((QSizeF(island.view.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            return image;
        };
        QImage image = panelImage();
        renderInto(image, island.view);
        PaintedRegion painted(&island.view);
        for (int frame = 0; frame < 72; ++frame) {
            if (frame == 0)
                fixture.model.reaction = AuraReaction(AuraReactionKind::sweep(QColor(0x0A, 0x84, 0xFF)));
            if (frame == 40)
                fixture.model.reaction = AuraReaction(AuraReactionKind::blink(2, QColor(0x30, 0xD1, 0x58)));
            fixture.scheduler.advance(1.0 / 60);
            painted.region = QRegion();
            QCoreApplication::processEvents();
            const QRegion region = painted.region;
            if (!region.isEmpty())
                renderInto(image, island.view, region);
            if (frame % 12 == 11) {
                QImage whole = panelImage();
                renderInto(whole, island.view);
                QVERIFY2(largestChannelDifference(image, whole) <= 1, qPrintable(QString("frame %1").arg(frame)));
            }
        }
    }

    // The longest lists, under the tallest now-playing card: the facet card still ends inside the
    // panel (its list scrolls), so nothing of it is out of reach below the panel's edge.
    void theLongestListsEndInsideThePanel_data()
    {
        QTest::addColumn<IslandFacet>("open");
        QTest::newRow("clipboard, 30 entries") << IslandFacet::clipboard;
        QTest::newRow("notes, 2000") << IslandFacet::note;
    }
    void theLongestListsEndInsideThePanel()
    {
        QFETCH(IslandFacet, open);
        IslandModelFixture fixture;
        fixture.model.nowPlaying().snapshot = playingSnapshot();
        fixture.settings.clipboardHistorySize = 30;
        fixture.scheduler.runDue();
        for (int i = 0; i < 30; ++i)
            fixture.model.clipboard().insert(
                ClipItem{QUuid::createUuid(), ClipKind::text, QString::number(i), std::nullopt, {}, false});
        QList<QuickNote> notes;
        for (int i = 0; i < 2000; ++i)
            notes.append({QUuid::createUuid(), QString::number(i), fixture.scheduler.wallNow()});
        fixture.model.note().notes = notes;
        ShownIsland island(fixture);
        island.expandAndSettle();
        island.view.facet = open;
        fixture.scheduler.advance(2);
        QCoreApplication::processEvents();

        auto* card = island.view.findChild<FacetCard*>();
        QVERIFY(card && card->isVisible() && card->facet() == open);
        QVERIFY(card->view()->height() <= FacetGeometry::Card::mostViewHeight);
        const int bottom = card->mapTo(&island.view, QPoint(0, card->height())).y();
        QVERIFY2(bottom <= island.view.islandRect().bottom(),
                 qPrintable(QStringLiteral("%1 > %2").arg(bottom).arg(island.view.islandRect().bottom())));
        QVERIFY(island.view.islandRect().bottom() <= fixture.model.metrics().panelSize.height());
    }

    void playingCardRepaintsEverythingItChanges()
    {
        // The expanded island on a playing track: the aura pulses around it and the card's bars
        // move. Neither repaints more than it changes, and what they leave out must not have
        // changed; the pulse repaints nothing of the island's content.
        IslandModelFixture fixture;
        NowPlayingSnapshot snapshot = playingSnapshot();
        fixture.model.nowPlaying().snapshot = snapshot;
        ShownIsland island(fixture);
        island.expandAndSettle();
        const AuraGlow& aura = island.view.chrome().glow();
        QVERIFY(aura.isPulsing());
        auto* hero = island.view.findChild<NowPlayingHero*>();
        QVERIFY(hero && hero->isVisible() && hero->bars().isAnimating());
        QVERIFY(!aura.pulseRegion().isEmpty());
        for (QWidget* content : island.view.expandedContent()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QRect rect(content->mapTo(&island.view, QPoint()), content->size());
            QVERIFY2(!aura.pulseRegion().intersects(rect), content->metaObject()->className());
        }

        // The time under the bar is written as it is when the bar ticks, once a second: it shows
        // the same second all through the frames below.
        snapshot.elapsed = 43.52;
        fixture.model.nowPlaying().snapshot = snapshot;
        QCoreApplication::processEvents();
        QImage image(island.view.size(), QImage::Format_ARGB32_Premultiplied);
        renderInto(image, island.view);
        PaintedRegion painted(&island.view);
        // The pulse ticks 15 times a second and the bars 20: most frames repaint only one of them,
        // each drawn at its own tick's time. A longer step before each comparison lets both tick,
        // so the whole view drawn then shows them as the repaints left them.
        for (int frame = 0; frame < 36; ++frame) {
            const bool compared = frame % 12 == 11;
            fixture.scheduler.advance(compared ? 0.1 : 1.0 / 60);
            painted.region = QRegion();
            QCoreApplication::processEvents();
            const QRegion region = painted.region;
            if (!region.isEmpty())
                renderInto(image, island.view, region);
            if (compared) {
                QImage whole(island.view.size(), QImage::Format_ARGB32_Premultiplied);
                renderInto(whole, island.view);
                QVERIFY2(largestChannelDifference(image, whole) <= 1, qPrintable(QString("frame %1").arg(frame)));
            }
        }
    }

    void outlineDrawnWithTheBodyLooksTheSame()
    {
        // While the aura pulses, the still island's outline is drawn with its body in one kept
        // image instead of over the content: the island looks the same either way, shadow or not.
        const QRectF island(200, 0, 480, 230);
        const QPainterPath outline = IslandShape::outline(island, 32);
        IslandBody body;
        const auto render = [](double ratio, const std::function<void(QPainter&)>& paint) {
            QImage image((QSizeF(880, 400) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            paint(painter);
            return image;
        };
        for (bool shadow : {true, false}) {
            body.setShadowShown(shadow);
            const KeyedDrawing alone = body.still(island, 32, false);
            const KeyedDrawing withOutline = body.still(island, 32, true);
            for (double ratio : {1.0, 2.0}) {
                // Each kept as the island keeps it: the body, and the outline's stroke over it.
                DeviceImage keptBody, keptStroke, keptTogether;
                const QImage apart = render(ratio, [&](QPainter& painter) {
                    QVERIFY(keptBody.draw(painter, alone.key, body.stillBounds(island), alone.paint));
                    painter.setRenderHint(QPainter::Antialiasing);
                    const double reach = IslandOutline::reach;
                    QVERIFY(keptStroke.draw(painter, {island, 32}, island.adjusted(-reach, -reach, reach, reach),
                                            [&](QPainter& target) { IslandOutline::stroke(target, outline); }));
                });
                const QImage together = render(ratio, [&](QPainter& painter) {
                    QVERIFY(keptTogether.draw(painter, withOutline.key, body.stillBounds(island), withOutline.paint));
                });
                const int difference = largestChannelDifference(apart, together);
                QVERIFY2(difference <= 1, qPrintable(QString::number(difference)));
                // And the outline is there, faint as it is.
                QVERIFY(largestChannelDifference(render(ratio, alone.paint), together) > 1);
            }
        }
    }

    void keptDrawingsFollowTheIsland()
    {
        // The still island's body and outline are kept as images: once the island has expanded
        // and come back, it draws as an island that never moved.
        IslandModelFixture fixture;
        ShownIsland island(fixture);
        island.expandAndSettle();
        QImage image(island.view.size(), QImage::Format_ARGB32_Premultiplied);
        renderInto(image, island.view);
        fixture.model.hoverChanged(false);
        fixture.scheduler.advance(30);
        QCoreApplication::processEvents();
        QCOMPARE(fixture.model.state(), IslandState::idle);
        renderInto(image, island.view);

        IslandView still(fixture.views());
        still.resize(island.view.size());
        still.show();
        fixture.scheduler.advance(0.1);
        QCoreApplication::processEvents();
        QImage expected(still.size(), QImage::Format_ARGB32_Premultiplied);
        renderInto(expected, still);
        QVERIFY(largestChannelDifference(image, expected) <= 1);
    }

    void restingIslandRunsNoTimer()
    {
        IslandModelFixture fixture;
        IslandView view(fixture.views());
        view.resize(fixture.model.metrics().panelSize.toSize());
        view.show();
        fixture.model.hoverEntered(true);
        fixture.scheduler.advance(2);
        fixture.model.hoverChanged(false);
        fixture.scheduler.advance(30);
        QCOMPARE(fixture.model.state(), IslandState::idle);
        QCOMPARE(view.contentKind(), IslandContentKind::collapsed);
        QVERIFY(!view.frame().isMoving());
        QCOMPARE(fixture.scheduler.pendingCount(), 0);
    }
};

QTEST_MAIN(TestIslandView)
#include "tst_islandview.moc"
