/*
 * Checks PassthroughHostingView, a view that lets its widgets receive pointer input only inside a
 * rectangle returned by islandRectProvider. The checks run from the static half-open islandHit
 * rule, through hitTest, to real mouse clicks, presses and releases sent to a shown window, and
 * end with the cursor shapes and mouse tracking. WideButtonView supplies a button that reaches
 * past the island on both sides, so its clicks can be counted by where they land.
 */
#include "island/PassthroughHostingView.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {
// Spans x from 300 up to 580 and y from 0 up to 34; the half-open rule keeps 580 and 34 themselves
// outside.
const QRectF island(300, 0, 280, 34);

/// A shown view over the island whose content is one button wider than the island.
struct WideButtonView {
    QWidget* root = new QWidget;
    QPushButton* button = new QPushButton(root);
    int clicks = 0;
    // Declared after root and button, so members initialise in that order and the view is built
    // around a root that already holds the button.
    PassthroughHostingView view{root};

    WideButtonView()
    {
        // Because the button covers both sides of the island, any click it counts must have come
        // through the island.
        button->setGeometry(0, 0, 880, 100); // reaches beyond the island on both sides
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        view.resize(880, 720);
        // Set before show, so the window already passes through outside the island from its first
        // exposed frame.
        view.islandRectProvider = [] { return island; };
        view.show();
    }
};
} // namespace

class TestPassthroughHostingView : public QObject {
    Q_OBJECT

private slots:
    void hitRuleIsHalfOpen_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<bool>("hit");
        QTest::newRow("inside") << QPointF(440, 10) << island << true;
        QTest::newRow("below") << QPointF(440, 40) << island << false;
        QTest::newRow("left of it") << QPointF(299, 10) << island << false;
        QTest::newRow("right edge") << QPointF(580, 10) << island << false;
        QTest::newRow("bottom edge") << QPointF(440, 34) << island << false;
        QTest::newRow("top-left corner") << QPointF(300, 0) << island << true;
        // 579.5 < 580 and 33.5 < 34, so the far corner is still inside by half a pixel.
        QTest::newRow("just inside the far corner") << QPointF(579.5, 33.5) << island << true;
        // An empty rectangle hits nothing, not even its own origin.
        QTest::newRow("zero rectangle, its own origin") << QPointF(0, 0) << QRectF() << false;
        // Zero width leaves no x with left <= x < right, so even a point on its left edge misses.
        QTest::newRow("zero-width island") << QPointF(440, 0) << QRectF(440, 0, 0, 34) << false;
    }
    void hitRuleIsHalfOpen()
    {
        QFETCH(QPointF, point);
        QFETCH(QRectF, rect);
        QFETCH(bool, hit);
        QCOMPARE(PassthroughHostingView::islandHit(point, rect), hit);
    }

    void hitTestFindsIslandWidgetsOnlyInsideTheIsland()
    {
        auto* root = new QWidget;
        auto* button = new QPushButton(root);
        button->setGeometry(400, 0, 80, 30);
        root->setFixedSize(880, 720);
        PassthroughHostingView view(root);
        view.resize(880, 720);

        // Without a provider every point is hit-tested as usual.
        QCOMPARE(view.hitTest(QPointF(100, 600)), root);
        QCOMPARE(view.hitTest(QPointF(440, 10)), button);

        view.islandRectProvider = [] { return island; };
        QCOMPARE(view.hitTest(QPointF(440, 10)), button);
        // Inside the island but off the button, so the root is found.
        QCOMPARE(view.hitTest(QPointF(310, 10)), root);
        QCOMPARE(view.hitTest(QPointF(100, 600)), nullptr);
        // x 580 is the island's excluded right edge, so nothing is found even though the button
        // and root lie under it.
        QCOMPARE(view.hitTest(QPointF(580, 10)), nullptr);

        view.islandRectProvider = [] { return QRectF(); };
        // An empty island turns off every hit, even on the button.
        QCOMPARE(view.hitTest(QPointF(440, 10)), nullptr);
    }

    void clicksOutsideTheIslandNeverReachItsWidgets()
    {
        WideButtonView f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));

        QTest::mouseClick(f.view.windowHandle(), Qt::LeftButton, {}, QPoint(100, 10));
        // Both points lie on the button but outside the island, so neither counts as a click.
        QTest::mouseClick(f.view.windowHandle(), Qt::LeftButton, {}, QPoint(580, 10));
        QCOMPARE(f.clicks, 0);
        QTest::mouseClick(f.view.windowHandle(), Qt::LeftButton, {}, QPoint(440, 10));
        QCOMPARE(f.clicks, 1);
    }

    void pressOnTheIslandIsReleasedWhereverThePointerGoes()
    {
        WideButtonView f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        QWindow* window = f.view.windowHandle();

        // Pressed on the island, dragged off it and let go below: the press ends.
        QTest::mousePress(window, Qt::LeftButton, {}, QPoint(440, 10));
        QVERIFY(f.button->isDown());
        // Releasing outside the island must still reach the button so that it is not left held
        // down; QPushButton emits no click for a release off itself.
        QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(440, 200));
        QVERIFY(!f.button->isDown());
        QCOMPARE(f.clicks, 0);

        // Pressed beside the island and let go on it: neither half reaches the island.
        QTest::mousePress(window, Qt::LeftButton, {}, QPoint(100, 10));
        // The press outside is dropped, so the release on the island has no press to end and gives
        // no click.
        QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(440, 10));
        QVERIFY(!f.button->isDown());
        QCOMPARE(f.clicks, 0);

        // And an ordinary click still works afterwards.
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(440, 10));
        QCOMPARE(f.clicks, 1);
    }

    void pointerIsAnArrowOverTheIslandAndAnIBeamOverText()
    {
        auto* root = new QWidget;
        auto* editor = new QPlainTextEdit(root);
        PassthroughHostingView view(root);
        QCOMPARE(root->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(editor->viewport()->cursor().shape(), Qt::IBeamCursor);
        // Tracking lets the cursor shape follow the pointer without a button held.
        QVERIFY(view.hasMouseTracking());
    }
};

QTEST_MAIN(TestPassthroughHostingView)
#include "tst_passthroughhostingview.moc"
