// The island's two hover areas, fed with pointer positions.

#include "island/IslandHoverTracker.h"

#include <QTest>

// Drives an IslandHoverTracker directly with pointer positions, presses and releases, and records
// what its two callbacks report, so the order and number of reports can be compared. Each test
// calls setAreas first, with the island as x 50 to 150 and y 0 to 40 and the catcher as x 0 to 200
// and y 0 to 30, and only then moves the pointer. A held press must always end released, which
// aPressOnTheIslandHoldsItUntilTheRelease checks after each row.
class TestIslandHoverTracker : public QObject {
    Q_OBJECT

private slots:
    void reports_data()
    {
        QTest::addColumn<QList<QPointF>>("path");
        QTest::addColumn<QStringList>("expected");
        // Island 100 wide from x 50 and 40 high; the catcher is 200 wide and 30 high at the top.
        QTest::newRow("into the island and out")
            << QList<QPointF>{{100, 35}, {110, 36}, {100, 60}} << QStringList{"island in", "island out"};
        // At (100, 10) the pointer is in both areas; the catcher was already reported at (10, 5),
        // so only "island in" follows.
        QTest::newRow("through the catcher into the island and out below")
            << QList<QPointF>{{10, 5}, {100, 10}, {100, 60}}
            << QStringList{"catcher", "island in", "island out"};
        // (20, 5) stays in the catcher and reports nothing; leaving to (10, 50) still reports
        // "island out" though the island was never entered.
        QTest::newRow("only the catcher's strip beside the island")
            << QList<QPointF>{{10, 5}, {20, 5}, {10, 50}} << QStringList{"catcher", "island out"};
        // (100, 5) lies in the island as well as the catcher, so "island in" comes on that move
        // and (100, 35) adds nothing.
        QTest::newRow("out of the catcher into the island")
            << QList<QPointF>{{10, 5}, {100, 5}, {100, 35}} << QStringList{"catcher", "island in"};
    }

    void reports()
    {
        QFETCH(QList<QPointF>, path);
        QFETCH(QStringList, expected);
        IslandHoverTracker tracker;
        QStringList reports;
        tracker.islandHover = [&](bool inside) { reports << (inside ? "island in" : "island out"); };
        tracker.catcherEntered = [&] { reports << "catcher"; };
        tracker.setAreas(QRectF(50, 0, 100, 40), QRectF(0, 0, 200, 30));
        for (const QPointF& point : path)
            tracker.pointerMoved(point);
        QCOMPARE(reports, expected);
    }

    void aPressOnTheIslandHoldsItUntilTheRelease_data()
    {
        // Steps: "x,y" moves the pointer, "away" takes it off the panel, "press" and "release" the button.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");
        // While held, the move to (100, 300) reports nothing; "island out" comes only at the
        // release, with the pointer off the panel.
        QTest::newRow("dragged out below, let go there")
            << QStringList{"100,35", "press", "100,300", "away", "release"} << QStringList{"island in", "island out"};
        // Released back inside at (100, 36), so the hold ends with no report, and "island out"
        // waits for the move to (100, 300).
        QTest::newRow("dragged out and back before the release")
            << QStringList{"100,35", "press", "400,35", "100,36", "release", "100,300"}
            << QStringList{"island in", "island out"};
        // A press at (10, 5) is outside the island, so leaving at (10, 50) reports at once.
        QTest::newRow("a press beside the island holds nothing")
            << QStringList{"10,5", "press", "10,50", "release"} << QStringList{"catcher", "island out"};
        QTest::newRow("a release with nothing held")
            << QStringList{"100,35", "release", "100,60"} << QStringList{"island in", "island out"};
    }
    void aPressOnTheIslandHoldsItUntilTheRelease()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        IslandHoverTracker tracker;
        QStringList reports;
        tracker.islandHover = [&](bool inside) { reports << (inside ? "island in" : "island out"); };
        tracker.catcherEntered = [&] { reports << "catcher"; };
        tracker.setAreas(QRectF(50, 0, 100, 40), QRectF(0, 0, 200, 30));
        for (const QString& step : steps) {
            if (step == "press")
                tracker.pressed();
            else if (step == "release")
                tracker.released();
            else if (step == "away")
                tracker.pointerMoved(std::nullopt);
            else
                tracker.pointerMoved(QPointF(step.section(',', 0, 0).toDouble(), step.section(',', 1, 1).toDouble()));
        }
        QCOMPARE(reports, expected);
        // Checked after every row, including a release that had no press before it.
        QVERIFY(!tracker.isHeld());
    }

    void leavingThePanelLeavesBoth()
    {
        IslandHoverTracker tracker;
        QStringList reports;
        tracker.islandHover = [&](bool inside) { reports << (inside ? "island in" : "island out"); };
        tracker.catcherEntered = [&] { reports << "catcher"; };
        tracker.setAreas(QRectF(50, 0, 100, 40), QRectF(0, 0, 200, 30));
        tracker.pointerMoved(QPointF(100, 10));
        tracker.pointerMoved(std::nullopt);
        // One move into the overlap gives "catcher" before "island in"; the nullopt move then
        // reports only "island out" and clears both areas.
        QCOMPARE(reports, (QStringList{"catcher", "island in", "island out"}));
        QVERIFY(!tracker.isInIsland() && !tracker.isInCatcher());
    }
};

QTEST_GUILESS_MAIN(TestIslandHoverTracker)
#include "tst_islandhovertracker.moc"
