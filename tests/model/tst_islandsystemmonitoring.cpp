#include "controllers/SystemMonitorController.h"
#include "support/IslandTestServices.h"

#include <QtTest>

/// The island model samples the system monitor only while the System facet is shown.
class IslandSystemMonitoringTest : public QObject {
    Q_OBJECT
private slots:
    void samplesOnlyWhileAskedTo()
    {
        IslandModelFixture fixture;
        FakeSystemStats& stats = fixture.fakes.systemStats;
        stats.cpu = CpuTimes{100, 0, 100, 800};
        const int atCreation = stats.volumeReads;
        QCOMPARE(atCreation, 1); // the volumes are listed when the monitor is built

        fixture.model.start();
        fixture.scheduler.advance(5);
        QCOMPARE(stats.volumeReads, atCreation); // no sampling before the facet is shown

        fixture.model.setSystemMonitoring(true);
        fixture.model.setSystemMonitoring(true); // one timer, one sample
        QCOMPARE(stats.volumeReads, atCreation + 1);
        QCOMPARE(fixture.model.system().cpu(), 20);
        fixture.scheduler.advance(2);
        QCOMPARE(stats.volumeReads, atCreation + 3);

        fixture.model.setSystemMonitoring(false);
        fixture.scheduler.advance(10);
        QCOMPARE(stats.volumeReads, atCreation + 3);
        QVERIFY(!fixture.model.system().isSampling());
    }

    void stoppingTheModelStopsSampling()
    {
        IslandModelFixture fixture;
        fixture.model.start();
        fixture.model.setSystemMonitoring(true);
        const int reads = fixture.fakes.systemStats.volumeReads;
        fixture.model.stop();
        QVERIFY(!fixture.model.system().isSampling());
        fixture.scheduler.advance(10);
        QCOMPARE(fixture.fakes.systemStats.volumeReads, reads);
    }
};

QTEST_GUILESS_MAIN(IslandSystemMonitoringTest)
#include "tst_islandsystemmonitoring.moc"
