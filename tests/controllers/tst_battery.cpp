/*
 * Tests how battery state is read from power-source descriptions and when BatteryController
 * reports a plug-in. The first half feeds lists of description maps straight to
 * PowerSourceMonitor::snapshotFrom and compares every snapshot field. The second half drives a
 * controller through a FakePowerSource. Each test seeds the source, calls start, then swaps in new
 * descriptions, which the controller takes as fresh readings. The tests count how often
 * onPluggedIn fires; it should fire only when the state goes from battery to AC.
 */
#include "controllers/BatteryController.h"
#include "controllers/PowerSourceMonitor.h"
#include "platform/fake/FakePowerSource.h"

#include <QTest>

namespace {
// Builds an internal battery at `current` out of a capacity of 100. Keys in `extra` are inserted
// last, so they add to or replace the base keys.
QVariantMap battery(int current, bool ac, QVariantMap extra = {})
{
    QVariantMap description{{"Type", "InternalBattery"},
                            {"Current Capacity", current},
                            {"Max Capacity", 100},
                            {"Power Source State", ac ? "AC Power" : "Battery Power"}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        description.insert(it.key(), it.value());
    return description;
}

// A UPS, which is not an internal battery. Readings skip it, so it stands in for a desktop with no
// battery.
const QVariantMap kUps{{"Type", "UPSType"}, {"Current Capacity", 10}, {"Power Source State", "AC Power"}};

struct Fixture {
    FakePowerSource source;
    BatteryController controller{source};
    int fired = 0;
    QList<int> percentAtFire;
    Fixture()
    {
        // The callback reads the snapshot at the moment it fires. The recorded percent therefore
        // shows whether the new reading was stored before the callback ran.
        controller.onPluggedIn = [this] {
            ++fired;
            percentAtFire << controller.snapshot->percent;
        };
    }
    // Replaces the source's whole list with this single description.
    void set(const QVariantMap& description) { source.setSources(QList<QVariantMap>{description}); }
};
} // namespace

// Needed so QTest data columns and QCOMPARE can carry these types.
Q_DECLARE_METATYPE(BatterySnapshot)
Q_DECLARE_METATYPE(std::optional<int>)

class TestBattery : public QObject {
    Q_OBJECT

private slots:
    void readingFromDescriptions_data()
    {
        QTest::addColumn<QList<QVariantMap>>("descriptions");
        QTest::addColumn<BatterySnapshot>("expected");
        // Every expected snapshot here has a battery; the last field is hasBattery.
        const auto make = [](int percent, bool charging, bool ac, std::optional<int> full, std::optional<int> empty) {
            return BatterySnapshot{percent, charging, ac, full, empty, true};
        };
        using Maps = QList<QVariantMap>;
        // The percent is current over max: 45 of 90 gives 50.
        QTest::newRow("45 of 90") << Maps{{{"Type", "InternalBattery"}, {"Current Capacity", 45}, {"Max Capacity", 90}}}
                                  << make(50, false, false, {}, {});
        QTest::newRow("1 of 3") << Maps{{{"Type", "InternalBattery"}, {"Current Capacity", 1}, {"Max Capacity", 3}}}
                                << make(33, false, false, {}, {});
        // 1 of 8 is 12.5, which rounds half up to 13. By contrast, 1 of 3 is 33.3, which rounds
        // down to 33.
        QTest::newRow("1 of 8 rounds half up")
            << Maps{{{"Type", "InternalBattery"}, {"Current Capacity", 1}, {"Max Capacity", 8}}}
            << make(13, false, false, {}, {});
        // A zero or missing max is not divided by. The current capacity is then taken as the
        // percent.
        QTest::newRow("max 0 keeps current")
            << Maps{{{"Type", "InternalBattery"}, {"Current Capacity", 57}, {"Max Capacity", 0}}}
            << make(57, false, false, {}, {});
        QTest::newRow("max missing keeps current")
            << Maps{{{"Type", "InternalBattery"}, {"Current Capacity", 57}}} << make(57, false, false, {}, {});
        QTest::newRow("charging on AC with minutes")
            << Maps{battery(80, true, {{"Is Charging", true}, {"Time to Full Charge", 1}, {"Time to Empty", 0}})}
            << make(80, true, true, 1, {});
        QTest::newRow("minutes -1 and 0 are absent")
            << Maps{battery(80, false, {{"Time to Full Charge", -1}, {"Time to Empty", 0}})}
            << make(80, false, false, {}, {});
        // Values of the wrong type are not converted. Each key falls back to its default, so this
        // reads as 0 percent, not charging, and on battery.
        QTest::newRow("mistyped keys take defaults")
            << Maps{{{"Type", "InternalBattery"},
                     {"Current Capacity", "45"},
                     {"Max Capacity", 2.5},
                     {"Is Charging", 1},
                     {"Power Source State", 7},
                     {"Time to Empty", "30"}}}
            << make(0, false, false, {}, {});
        QTest::newRow("any state but AC is battery")
            << Maps{{{"Type", "InternalBattery"}, {"Current Capacity", 5}, {"Power Source State", "Off Line"}}}
            << make(5, false, false, {}, {});
        // The UPS, the empty map and the entry whose Type is a number are all skipped. The 40
        // percent battery comes first and is used, so the later 90 percent one is ignored.
        QTest::newRow("first internal battery wins")
            << Maps{kUps, QVariantMap{}, {{"Type", 3}}, battery(40, false), battery(90, true)}
            << make(40, false, false, {}, {});
        QTest::newRow("no internal battery") << Maps{kUps} << BatterySnapshot::noBattery();
        QTest::newRow("empty list") << Maps{} << BatterySnapshot::noBattery();
    }
    void readingFromDescriptions()
    {
        QFETCH(QList<QVariantMap>, descriptions);
        QFETCH(BatterySnapshot, expected);
        const BatterySnapshot actual = PowerSourceMonitor::snapshotFrom(descriptions);
        QCOMPARE(actual.percent, expected.percent);
        QCOMPARE(actual.isCharging, expected.isCharging);
        QCOMPARE(actual.isPluggedIn, expected.isPluggedIn);
        QCOMPARE(actual.minutesToFull, expected.minutesToFull);
        QCOMPARE(actual.minutesToEmpty, expected.minutesToEmpty);
        QCOMPARE(actual.hasBattery, expected.hasBattery);
    }

    void noInformationIsNoReading()
    {
        FakePowerSource source;
        PowerSourceMonitor monitor(source);
        // Before the source has any list there is no reading at all. An empty list is a reading,
        // but one with no battery.
        QVERIFY(!monitor.read());
        source.setSources(QList<QVariantMap>{});
        QCOMPARE(monitor.read(), BatterySnapshot::noBattery());
    }

    // A first reading already on AC sets the baseline without firing. After that, only a change
    // from battery to AC fires, and a change while still on AC does not.
    void startingOnPowerIsTheBaselineThenEachPlugInFiresOnce()
    {
        Fixture f;
        f.source.setSources(QList<QVariantMap>{battery(60, true)});
        f.controller.start();
        QCOMPARE(f.fired, 0);
        QVERIFY(f.controller.snapshot->isPluggedIn);

        f.set(battery(59, false));
        f.set(battery(58, false));
        QCOMPARE(f.fired, 0);
        f.set(battery(58, true));
        QCOMPARE(f.fired, 1);
        QCOMPARE(f.percentAtFire, QList<int>{58}); // snapshot already holds the new reading
        f.set(battery(59, true)); // a change while plugged in
        f.set(battery(59, true));
        QCOMPARE(f.fired, 1);
        QCOMPARE(f.controller.snapshot->percent, 59);
    }

    void startingOnBatteryFiresAtTheFirstPlugIn()
    {
        Fixture f;
        f.source.setSources(QList<QVariantMap>{battery(30, false)});
        f.controller.start();
        QVERIFY(!f.controller.wasPluggedIn());
        f.set(battery(30, true));
        QCOMPARE(f.fired, 1);
    }

    // With no reading yet, the controller assumes AC. A first answer on AC is therefore no edge,
    // and only a later drop and return counts as one.
    void withoutAFirstReadingExternalPowerIsAssumed()
    {
        Fixture f;
        f.controller.start(); // the system has not answered yet
        QVERIFY(f.controller.wasPluggedIn());
        QCOMPARE(f.controller.snapshot.get(), BatterySnapshot::noBattery());
        f.set(battery(70, true)); // the first answer, on power: not a plug-in
        QCOMPARE(f.fired, 0);
        f.set(battery(70, false));
        f.set(battery(70, true));
        QCOMPARE(f.fired, 1);
    }

    void aDesktopNeverFires()
    {
        Fixture f;
        f.source.setSources(QList<QVariantMap>{kUps});
        f.controller.start();
        f.set(kUps);
        f.source.setSources(QList<QVariantMap>{});
        f.source.setSources(std::nullopt); // information lost: the snapshot is kept
        f.set(kUps);
        QCOMPARE(f.fired, 0);
        QCOMPARE(f.controller.snapshot.get(), BatterySnapshot::noBattery());
    }

    // A lost reading keeps the 50 percent battery snapshot. The next reading on AC is still
    // compared against it and fires.
    void aLostReadingKeepsTheSnapshotAndTheEdge()
    {
        Fixture f;
        f.source.setSources(QList<QVariantMap>{battery(50, false)});
        f.controller.start();
        f.source.setSources(std::nullopt);
        QCOMPARE(f.controller.snapshot->percent, 50);
        f.set(battery(50, true));
        QCOMPARE(f.fired, 1);
    }

    void stoppingTheMonitorEndsReadings()
    {
        Fixture f;
        f.source.setSources(QList<QVariantMap>{battery(50, false)});
        f.controller.start();
        QVERIFY(f.source.isWatching());
        // Once the monitor stops, the source is no longer watched. Even if the source restarts and
        // reports AC, the controller ignores it and keeps the snapshot from before.
        f.controller.monitor().stop();
        QVERIFY(!f.source.isWatching());
        f.source.startWatching(); // even if the source kept talking
        f.set(battery(50, true));
        QCOMPARE(f.fired, 0);
        QCOMPARE(f.controller.snapshot->isPluggedIn, false);
    }
};

QTEST_GUILESS_MAIN(TestBattery)
#include "tst_battery.moc"
