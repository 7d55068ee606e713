// The facet row and its card, offscreen, over the island model's fakes and virtual time: hover
// across the tabs, into the card and out, the caret, the card swap and the measured height.

#include "controllers/ClipboardController.h"
#include "facets/CardGhost.h"
#include "facets/CardTransitionEffect.h"
#include "facets/ClipboardPopover.h"
#include "facets/ConfigRow.h"
#include "facets/FacetCard.h"
#include "facets/FilesPopover.h"
#include "facets/NotePopover.h"
#include "facets/SystemPopover.h"
#include "model/IslandModel.h"
#include "support/IslandTestServices.h"

#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// Each call draws a fresh id, so inserting equal text still adds a new entry.
ClipItem textItem(const QString& text)
{
    return ClipItem{QUuid::createUuid(), ClipKind::text, text, std::nullopt, QDateTime::currentDateTimeUtc(), false};
}

/// The row as the island hosts it: 480 wide, below the now-playing card, with the island's
/// padding around, so there is room outside the row for the pointer to leave to.
struct RowHost {
    // `row` is a raw pointer: the window owns the row as its child. Writing `facet` drives the
    // row, and hovering makes the row write `facet` back.
    IslandModelFixture fx;
    Published<std::optional<IslandFacet>> facet{std::nullopt};
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    ConfigRow* row = nullptr;
    int layoutRequests = 0;

    RowHost()
    {
        // The 20-point side margins leave a 440-wide row, with padding to its left where
        // `leaveRow` can put the pointer.
        window->resize(480, 720);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(20, 34, 20, 14);
        layout->setSpacing(8);
        auto* hero = new QWidget;
        // A fixed 100-point widget above the row puts the row at a known height.
        hero->setFixedHeight(100);
        layout->addWidget(hero);
        row = new ConfigRow(fx.views(), facet, window.get());
        layout->addWidget(row);
        // The stretch keeps the row at the height it asks for, so `height()` follows
        // `heightForWidth`.
        layout->addStretch();
        window->show();
    }
    // The window, and the row with it, is destroyed in the destructor body, before any member is
    // torn down.
    ~RowHost() { window.reset(); }

    QWindow* handle() const { return window->windowHandle(); }
    // Maps a point in row coordinates into the window, where the QTest mouse calls act.
    QPoint inRow(QPoint point) const { return row->mapTo(window.get(), point); }
    void moveTo(QPoint windowPoint) { QTest::mouseMove(handle(), windowPoint); }
    void hoverTab(IslandFacet tab) { moveTo(inRow(row->tabRect(tab).center())); }
    /// Outside the row: the island's own padding beside it.
    void leaveRow() { moveTo(QPoint(5, inRow(QPoint(0, 20)).y())); }
    // Two seconds of virtual time lets any card and ring transitions finish.
    void settle() { fx.scheduler.advance(2.0); }
};

} // namespace

class ConfigRowTest : public QObject {
    Q_OBJECT
private slots:
    // With animations off, every change lands at once. The two transition tests turn them on again
    // and restore this with a scope guard.
    void initTestCase() { AnimationSwitch::setAnimationsDisabled(true); }
    void cleanupTestCase() { AnimationSwitch::setAnimationsDisabled(false); }

    void tabsFollowTheSettings_data()
    {
        QTest::addColumn<bool>("clipboard");
        QTest::addColumn<bool>("files");
        QTest::addColumn<bool>("note");
        QTest::addColumn<QList<IslandFacet>>("shown");
        using F = IslandFacet;
        QTest::newRow("all") << true << true << true << QList<F>{F::system, F::clipboard, F::files, F::note};
        QTest::newRow("no clipboard") << false << true << true << QList<F>{F::system, F::files, F::note};
        QTest::newRow("no tray") << true << false << true << QList<F>{F::system, F::clipboard, F::note};
        QTest::newRow("no note") << true << true << false << QList<F>{F::system, F::clipboard, F::files};
        QTest::newRow("system alone") << false << false << false << QList<F>{F::system};
    }
    void tabsFollowTheSettings()
    {
        QFETCH(bool, clipboard);
        QFETCH(bool, files);
        QFETCH(bool, note);
        QFETCH(QList<IslandFacet>, shown);
        RowHost host;
        // With default settings all four tabs show.
        QCOMPARE(host.row->shownFacets().size(), 4);
        // Live: the row follows each switch without being made again.
        host.fx.settings.clipboardEnabled = clipboard;
        host.fx.settings.fileTrayEnabled = files;
        host.fx.settings.quickNoteEnabled = note;
        QCOMPARE(host.row->shownFacets(), shown);
        // No gaps: equal shares of the row less its 4-point padding.
        const double share = (host.row->width() - 8.0) / double(shown.size());
        for (int i = 0; i < shown.size(); ++i) {
            const QRect tab = host.row->tabRect(shown[i]);
            QVERIFY2(std::abs(tab.width() - share) <= 1, qPrintable(QString::number(tab.width())));
            QVERIFY(std::abs(tab.left() - (4 + i * share)) <= 1);
        }
        // A hidden tab has an empty rect, so it takes no share and no hover.
        for (IslandFacet facet : allIslandFacets) {
            if (!shown.contains(facet))
                QVERIFY(host.row->tabRect(facet).isEmpty());
        }
    }

    void restingOnEachTabSelectsItWithTheCaretAtItsPlace()
    {
        RowHost host;
        QVERIFY(QTest::qWaitForWindowExposed(host.window.get()));
        int k = 0;
        for (IslandFacet tab : allIslandFacets) {
            host.hoverTab(tab);
            QCOMPARE(host.facet(), std::optional(tab));
            QVERIFY(host.row->card());
            QCOMPARE(host.row->cardFacet(), std::optional(tab));
            // The caret offset follows ConfigRow::caretOffset with the tab count, the tab's index
            // and 480.
            QCOMPARE(host.row->card()->caretOffset(), ConfigRow::caretOffset(4, k++, 480));
        }
        // The loop ends on the last of `allIslandFacets`, and the view left is a NotePopover.
        QVERIFY(qobject_cast<NotePopover*>(host.row->facetView()));
    }

    void facetViewsMatchTheirFacets()
    {
        RowHost host;
        // Written directly with no pointer involved, the way the island itself sets the facet.
        host.facet = IslandFacet::system;
        QVERIFY(qobject_cast<SystemPopover*>(host.row->facetView()));
        host.facet = IslandFacet::clipboard;
        QVERIFY(qobject_cast<ClipboardPopover*>(host.row->facetView()));
        host.facet = IslandFacet::files;
        QVERIFY(qobject_cast<FilesPopover*>(host.row->facetView()));
        host.facet = std::nullopt;
        QVERIFY(!host.row->card());
    }

    void leavingTheRowOrTheCardClosesAndCollapses_data()
    {
        QTest::addColumn<IslandFacet>("open");
        QTest::addColumn<bool>("fromCard");
        QTest::newRow("from the tabs, files open") << IslandFacet::files << false;
        QTest::newRow("from the card, note open") << IslandFacet::note << true;
        QTest::newRow("from the card, system open") << IslandFacet::system << true;
    }
    void leavingTheRowOrTheCardClosesAndCollapses()
    {
        QFETCH(IslandFacet, open);
        QFETCH(bool, fromCard);
        RowHost host;
        QVERIFY(QTest::qWaitForWindowExposed(host.window.get()));
        host.hoverTab(open);
        QVERIFY(host.row->card());
        if (fromCard) {
            // Thirty points below the card's top, inside the card. The selection holds there.
            const QRect card = host.row->card()->geometry();
            host.moveTo(host.inRow(QPoint(card.center().x(), card.top() + 30)));
            QCOMPARE(host.facet(), std::optional(open));
        }
        // Both values are set so the test can show that leaving clears them too.
        host.fx.model.expandedNoteID = QUuid::createUuid();
        host.fx.model.expandedShelfPath = QStringLiteral("/tray/a.txt");
        int facetWrites = 0;
        // `subscribeLater` counts writes only from now on. Leaving must write `facet` exactly
        // once, not a run of repeated nulls.
        const Subscription counting = host.facet.subscribeLater([&](const auto&) { ++facetWrites; });
        host.leaveRow();
        QCOMPARE(host.facet(), std::nullopt);
        QCOMPARE(host.fx.model.expandedNoteID(), std::nullopt);
        QCOMPARE(host.fx.model.expandedShelfPath(), std::nullopt);
        QCOMPARE(facetWrites, 1);
        QVERIFY(!host.row->card());
    }

    void fromATabDownIntoTheCardKeepsItOpen()
    {
        RowHost host;
        QVERIFY(QTest::qWaitForWindowExposed(host.window.get()));
        host.hoverTab(IslandFacet::clipboard);
        const QRect tab = host.row->tabRect(IslandFacet::clipboard);
        const QRect card = host.row->card()->geometry();
        // The plate's bottom padding, the 9-point gap, then the card.
        for (int y : {tab.bottom() + 3, card.top() + 4, card.top() + 12, card.top() + 60}) {
            host.moveTo(host.inRow(QPoint(tab.center().x(), y)));
            QCOMPARE(host.facet(), std::optional(IslandFacet::clipboard));
            QVERIFY(host.row->card());
        }
    }

    void aTabsWholeShareTakesThePointerAndThePlatesPaddingKeepsTheSelection()
    {
        RowHost host;
        QVERIFY(QTest::qWaitForWindowExposed(host.window.get()));
        // A corner of the Files tab, far from its icon and title.
        const QRect files = host.row->tabRect(IslandFacet::files);
        // Two points in from the tab's top-left corner.
        host.moveTo(host.inRow(files.topLeft() + QPoint(2, 2)));
        QCOMPARE(host.facet(), std::optional(IslandFacet::files));
        // Up into the plate's top padding, then to its leading padding: still Files.
        host.moveTo(host.inRow(QPoint(files.center().x(), 3)));
        QCOMPARE(host.facet(), std::optional(IslandFacet::files));
        host.moveTo(host.inRow(QPoint(1, files.center().y())));
        QCOMPARE(host.facet(), std::optional(IslandFacet::files));
    }

    void aFacetWhoseTabIsHiddenStillGetsItsCard()
    {
        RowHost host;
        host.fx.settings.clipboardEnabled = false;
        host.facet = IslandFacet::clipboard; // set by the island view, say
        QVERIFY(qobject_cast<ClipboardPopover*>(host.row->facetView()));
        // With the clipboard off, three tabs remain. The hidden facet's caret takes index 0 of 3,
        // and note's caret, below, takes index 2 of 3.
        QCOMPARE(host.row->card()->caretOffset(), ConfigRow::caretOffset(3, 0, 480));
        host.facet = IslandFacet::note;
        QCOMPARE(host.row->card()->caretOffset(), ConfigRow::caretOffset(3, 2, 480));
        // Turned back on: the caret moves to the tab's new place.
        host.fx.settings.clipboardEnabled = true;
        // Four tabs again: note moves to index 3.
        QCOMPARE(host.row->card()->caretOffset(), ConfigRow::caretOffset(4, 3, 480));
    }

    void eachSelectionMakesItsViewAfresh()
    {
        RowHost host;
        QVERIFY(QTest::qWaitForWindowExposed(host.window.get()));
        host.hoverTab(IslandFacet::system);
        // QPointer turns null once its view is deleted. That lets the test see the old view go.
        QPointer<FacetView> first = host.row->facetView();
        host.hoverTab(IslandFacet::clipboard);
        host.hoverTab(IslandFacet::system);
        QVERIFY(host.row->facetView() != first.data());
        // The replaced view is deleted through deferred deletion, so that event must be delivered
        // before checking.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first); // the old one is gone, its subscriptions with it
        // The same tab again keeps the same view.
        QPointer<FacetView> current = host.row->facetView();
        // A move within the same tab, then writing the same facet, must not remake the view.
        host.moveTo(host.inRow(host.row->tabRect(IslandFacet::system).center() + QPoint(3, 0)));
        host.facet = IslandFacet::system;
        QCOMPARE(host.row->facetView(), current.data());
    }

    void theCaretPointsAtItsTab()
    {
        RowHost host;
        QVERIFY(QTest::qWaitForWindowExposed(host.window.get()));
        int k = 0;
        for (IslandFacet tab : allIslandFacets) {
            host.facet = tab;
            FacetCard* card = host.row->card();
            // The card's rendering over red: what rises into the gap is the caret alone.
            QImage image(card->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::red);
            card->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            // The card's edge is at y=9 in its own coordinates, so this row lies in the gap where
            // only the caret reaches.
            const int y = 9 - 2; // two points above the card's edge
            int first = -1;
            int last = -1;
            for (int x = 0; x < image.width(); ++x) {
                if (qRed(image.pixel(x, y)) < 128) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
            }
            QVERIFY2(first >= 0, "no caret above the card");
            // The centre of the painted run. For example, pixels 100–109 give (100+109+1)/2 = 105.
            const double centre = (first + last + 1) / 2.0;
            // Expected: the card's centre shifted by the same offset used elsewhere for four tabs.
            const double expected = card->width() / 2.0 + ConfigRow::caretOffset(4, k++, 480);
            QVERIFY2(std::abs(centre - expected) <= 1.0,
                     qPrintable(QStringLiteral("%1 vs %2").arg(centre).arg(expected)));
            QVERIFY(last - first + 1 < 12); // the diamond's cut tip, narrower than its frame
        }
    }

    void theHeightFollowsTheCardAndItsRows()
    {
        RowHost host;
        QVERIFY(QTest::qWaitForWindowExposed(host.window.get()));
        const int width = host.row->width();
        const int bare = host.row->heightForWidth(width);
        // Subtracting 1e-6 before ceil keeps float noise from adding a point: 40.0000001 gives 40
        // and 40.3 gives 41.
        QCOMPARE(bare, int(std::ceil(host.row->tabRowHeight() - 1e-6)));
        host.facet = IslandFacet::clipboard;
        const int empty = host.row->heightForWidth(width);
        // The empty card adds more than the 9-point gap plus 28.
        QVERIFY(empty > bare + 9 + 28);

        ClipboardController& clipboard = host.fx.model.clipboard();
        clipboard.insert(textItem(QStringLiteral("one")));
        const int one = host.row->heightForWidth(width);
        clipboard.insert(textItem(QStringLiteral("two")));
        clipboard.insert(textItem(QStringLiteral("three")));
        const int three = host.row->heightForWidth(width);
        // Each further row adds a row and its 2-point spacing.
        const double rowStep = (three - one) / 2.0;
        QVERIFY2(rowStep > 40 && rowStep < 50, qPrintable(QString::number(rowStep)));
        // The list is assigned directly, and the height must go back to the empty card's.
        clipboard.items = QList<ClipItem>{};
        QCOMPARE(host.row->heightForWidth(width), empty);

        // The island's layout hears of every change and gives the row that height.
        clipboard.insert(textItem(QStringLiteral("again")));
        // The layout applies the new height later, so QTRY polls until it matches the measured
        // height.
        QTRY_COMPARE(host.row->height(), one);
        clipboard.items = QList<ClipItem>{};
        QTRY_COMPARE(host.row->height(), empty);
        host.facet = std::nullopt;
        QTRY_COMPARE(host.row->height(), bare);
        // The size hint must fall back to the bare tab row as well.
        QCOMPARE(host.row->sizeHint().height(), bare);
    }

    void aNewCardGrowsInWhileTheOldOneFadesAway()
    {
        // Animations are on for this test only. The guard turns them off again even if a check
        // fails.
        AnimationSwitch::setAnimationsDisabled(false);
        auto restore = qScopeGuard([] { AnimationSwitch::setAnimationsDisabled(true); });
        RowHost host;
        QVERIFY(QTest::qWaitForWindowExposed(host.window.get()));
        host.hoverTab(IslandFacet::system);
        host.settle();
        // At rest there is no transition effect.
        QVERIFY(!host.row->cardTransition()); // at rest the card draws as itself
        const QRect oldGeometry = host.row->card()->geometry();

        host.hoverTab(IslandFacet::clipboard);
        QCOMPARE(host.row->ghostCount(), 1);
        auto* ghost = host.row->findChild<CardGhost*>();
        // The ghost takes the old card's place and lets mouse events pass through to the new card.
        QCOMPARE(ghost->geometry(), oldGeometry);
        QVERIFY(ghost->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(ghost->opacity(), 1.0);
        QCOMPARE(ghost->scale(), 1.0);
        CardTransitionEffect* arriving = host.row->cardTransition();
        QVERIFY(arriving);
        // The arriving card starts invisible at 0.97 scale.
        QCOMPARE(arriving->opacity(), 0.0);
        QCOMPARE(arriving->scale(), 0.97);

        // A tenth of a second in, both transitions are midway.
        host.fx.scheduler.advance(0.1);
        QVERIFY(ghost->opacity() > 0 && ghost->opacity() < 1);
        QVERIFY(ghost->scale() < 1 && ghost->scale() > 0.97);
        QVERIFY(arriving->opacity() > 0 && arriving->opacity() < 1);

        host.settle();
        // Finished ghosts are deleted through deferred deletion, so that event is delivered before
        // counting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(host.row->ghostCount(), 0);
        QVERIFY(!host.row->cardTransition());
        QVERIFY(qobject_cast<ClipboardPopover*>(host.row->facetView()));
        QVERIFY(!host.row->card()->graphicsEffect());

        // Leaving removes the card at once, with no picture left behind.
        host.leaveRow();
        QVERIFY(!host.row->card());
        QCOMPARE(host.row->ghostCount(), 0);
    }

    void ringsFollowTheSelection()
    {
        AnimationSwitch::setAnimationsDisabled(false);
        auto restore = qScopeGuard([] { AnimationSwitch::setAnimationsDisabled(true); });
        RowHost host;
        QVERIFY(QTest::qWaitForWindowExposed(host.window.get()));
        // A ring is drawn around the selected tab's icon only: sample just outside its circle.
        auto ringShows = [&](IslandFacet tab) {
            const QRect area = host.row->tabRect(tab);
            QImage image(host.row->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::black);
            host.row->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            // Sixteen points right of and below the tab's top centre, on the right edge of the
            // icon's ring.
            const QPoint edge(area.center().x() + 16, area.top() + 16); // on the circle's right edge
            // The image is filled black, so green above 60 there means a ring was drawn.
            return qGreen(image.pixel(edge)) > 60;
        };
        host.hoverTab(IslandFacet::files);
        host.settle();
        QVERIFY(ringShows(IslandFacet::files));
        QVERIFY(!ringShows(IslandFacet::system));
        // After leaving and settling, no tab keeps a ring.
        host.leaveRow();
        host.settle();
        QVERIFY(!ringShows(IslandFacet::files));
    }
};

QTEST_MAIN(ConfigRowTest)
#include "tst_configrow.moc"
