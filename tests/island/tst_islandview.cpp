// The island view over the real model, settings and frame ticker, in virtual time: the expand's
// spring, the content shown per state, the stored expanded height, the menu, and no timer left
// running while the island rests.

#include "island/IslandView.h"
#include "support/IslandTestServices.h"

#include <QAction>
#include <QMenu>
#include <QTest>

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
        QVERIFY2(qAbs(view.frame().rect().width() - 495.4) < 1.0, qPrintable(QString::number(view.frame().rect().width())));
        // The content is laid out at the size the island is going to.
        QCOMPARE(view.islandRect().width(), fixture.model.metrics().expandedSize.width());
        fixture.scheduler.advance(3);
        QCOMPARE(view.frame().rect().width(), fixture.model.metrics().expandedSize.width());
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
