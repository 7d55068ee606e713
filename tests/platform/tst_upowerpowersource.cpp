#include "controllers/BatteryController.h"
#include "platform/linux/UPowerPowerSource.h"
#include "support/DaemonFixture.h"
#include "support/FakeDBusService.h"

#include <QDBusObjectPath>
#include <QTest>

namespace {
const QString kUPower = QStringLiteral("org.freedesktop.UPower");
const QString kPath = QStringLiteral("/org/freedesktop/UPower");
const QString kDevice = QStringLiteral("org.freedesktop.UPower.Device");
const QString kDisplay = QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");
const QString kBattery = QStringLiteral("/org/freedesktop/UPower/devices/battery_BAT0");
const QString kAdapter = QStringLiteral("/org/freedesktop/UPower/devices/line_power_AC");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

/// UPower on a laptop (a battery and an adapter) or on a desktop (no battery present).
struct FakeUPower : FakeDBusService {
    // Object paths that EnumerateDevices returns, in order. Tests edit this list to add or drop
    // the adapter.
    QStringList devices;

    explicit FakeUPower(bool laptop, bool online) : FakeDBusService(kUPower, testBusAddress())
    {
        setMethod(kPath, kUPower, "EnumerateDevices", [this](const QDBusMessage&, QString&) {
            QList<QDBusObjectPath> paths;
            for (const QString& path : devices)
                paths << QDBusObjectPath(path);
            return QVariantList{QVariant::fromValue(paths)};
        });
        setMethod(kPath, kUPower, "GetDisplayDevice", [](const QDBusMessage&, QString&) {
            return QVariantList{QVariant::fromValue(QDBusObjectPath(kDisplay))};
        });
        setProperty(kPath, kUPower, "OnBattery", !online, false);
        // The display device is the summary the snapshot reads. laptop picks its Type and
        // IsPresent, and online picks its State and which of the two times, in seconds, is set.
        setDevice(kDisplay, {{"Type", uint(laptop ? 2 : 0)},
                             {"IsPresent", laptop},
                             {"PowerSupply", true},
                             {"Percentage", 64.6},
                             {"State", uint(online ? 1 : 2)},
                             {"TimeToFull", qint64(online ? 1800 : 0)},
                             {"TimeToEmpty", qint64(online ? 0 : 5400)}});
        devices << kAdapter;
        setDevice(kAdapter, {{"Type", uint(1)}, {"Online", online}, {"PowerSupply", true}});
        if (laptop) {
            // On a laptop, the battery is listed before the adapter.
            devices.prepend(kBattery);
            setDevice(kBattery, {{"Type", uint(2)}, {"IsPresent", true}, {"Percentage", 64.6}});
        }
    }
    void setDevice(const QString& path, const QVariantMap& values)
    {
        for (auto it = values.begin(); it != values.end(); ++it)
            setProperty(path, kDevice, it.key(), it.value(), false);
    }
    /// What UPower does when the adapter is plugged or pulled: the adapter, then the battery.
    void setOnline(bool online, double percent)
    {
        setProperty(kAdapter, kDevice, "Online", online);
        setProperty(kPath, kUPower, "OnBattery", !online);
        // Only the display device's PropertiesChanged carries the new State and Percentage. The
        // adapter and OnBattery changes go through setProperty.
        emitSignal(kDisplay, kProperties, "PropertiesChanged",
                   {kDevice, QVariantMap{{"State", uint(online ? 1 : 2)}, {"Percentage", percent}}, QStringList()});
    }
};

/// The battery controller reading UPower through the source under test.
struct Battery : DaemonFixture<FakeUPower, UPowerPowerSource> {
    // Built on the fixture's watcher, so the controller reads through the source under test.
    BatteryController controller{watcher};
    int fired = 0;
    QList<int> percents;

    Battery(bool laptop, bool online) : DaemonFixture(laptop, online)
    {
        controller.onPluggedIn = [this] {
            ++fired;
            // Records the snapshot's percent at the moment of the call, to show which reading
            // triggered it.
            percents << controller.snapshot->percent;
        };
    }
    /// UPower takes its name, the controller starts, and the source has read UPower.
    bool startWithUPower()
    {
        // The name is claimed before start(), so the source finds UPower already present. qWaitFor
        // returns false if the watcher never loads.
        if (!daemon.claimName())
            return false;
        controller.start();
        return QTest::qWaitFor([this] { return watcher.isLoaded(); });
    }
};
} // namespace

class TestUPowerPowerSource : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(m_bus.start(), "dbus-daemon did not start"); }

    void aLaptopReadsTheDisplayDeviceAndTheAdapter()
    {
        Battery f(true, true);
        QVERIFY(f.startWithUPower());
        const BatterySnapshot snapshot = f.controller.snapshot.get();
        // Percentage 64.6 is rounded to 65, and a TimeToFull of 1800 seconds becomes 30 minutes.
        QCOMPARE(snapshot.percent, 65);
        QVERIFY(snapshot.hasBattery);
        QVERIFY(snapshot.isPluggedIn);
        QVERIFY(snapshot.isCharging);
        QCOMPARE(snapshot.minutesToFull, std::optional<int>(30));
        QCOMPARE(snapshot.minutesToEmpty, std::nullopt);
        // Starting plugged in does not count as plugging in.
        QCOMPARE(f.fired, 0);
    }

    void startPluggedThenUnplugThenPlugFiresOnce()
    {
        Battery f(true, true);
        QVERIFY(f.startWithUPower());

        // The second argument only sets the percent carried by the display signal.
        f.daemon.setOnline(false, 64);
        QTRY_VERIFY(!f.controller.snapshot->isPluggedIn);
        // The battery's own change is a later signal than the adapter's.
        QTRY_COMPARE(f.controller.snapshot->isCharging, false);
        f.daemon.setOnline(true, 63);
        // Plugging back in fires once. Waiting 50 ms more catches any second call caused by a
        // later signal of the same change.
        QTRY_COMPARE(f.fired, 1);
        QTRY_COMPARE(f.controller.snapshot->percent, 63);
        QTest::qWait(50);
        QCOMPARE(f.fired, 1);
    }

    void aDesktopNeverFires()
    {
        Battery f(false, true);
        QVERIFY(f.startWithUPower());
        // With no battery present, the source gives an empty list rather than none.
        QCOMPARE(f.watcher.sources(), QList<QVariantMap>{});
        f.daemon.setOnline(false, 0);
        f.daemon.setOnline(true, 0);
        QTest::qWait(100);
        QCOMPARE(f.fired, 0);
        // Adapter changes on a desktop leave the snapshot at the no-battery value.
        QCOMPARE(f.controller.snapshot.get(), BatterySnapshot::noBattery());
    }

    void withoutUPowerThereIsNoReadingUntilItAppears()
    {
        Battery f(true, false);
        // Started before the fake claims its name, so there is nothing to read yet.
        f.controller.start();
        QTest::qWait(100);
        // sources() holds no value until UPower appears, and the snapshot stays at noBattery
        // meanwhile.
        QVERIFY(!f.watcher.sources());
        QCOMPARE(f.controller.snapshot.get(), BatterySnapshot::noBattery());

        QVERIFY(f.daemon.claimName());
        QTRY_VERIFY(f.watcher.isLoaded());
        // The first reading after UPower appears is unplugged, and it must not count as a change.
        QTRY_VERIFY(!f.controller.snapshot->isPluggedIn);
        QCOMPARE(f.fired, 0);
        f.daemon.setOnline(true, 65);
        QTRY_COMPARE(f.fired, 1);
    }

    void aForgedChangeFromAnotherClientIsIgnored()
    {
        Battery f(true, false);
        QVERIFY(f.startWithUPower());

        BusConnection spoofer{testBusAddress()};
        // Both forged signals come from another connection, so their sender is not the name's
        // owner, and neither may change the plugged state.
        FakeDBusService::emitSignalFrom(spoofer.connection, kAdapter, kProperties, "PropertiesChanged",
                                        {kDevice, QVariantMap{{"Online", true}}, QStringList()});
        FakeDBusService::emitSignalFrom(spoofer.connection, kPath, kUPower, "DeviceAdded",
                                        {QVariant::fromValue(QDBusObjectPath(kAdapter))});
        // A real change after the forgeries: once it is seen, they have been delivered too.
        f.daemon.emitSignal(kDisplay, kProperties, "PropertiesChanged",
                            {kDevice, QVariantMap{{"Percentage", 40.0}}, QStringList()});
        QTRY_COMPARE(f.controller.snapshot->percent, 40);
        QVERIFY(!f.controller.snapshot->isPluggedIn);
        QCOMPARE(f.fired, 0);
    }

    void anAdapterThatAppearsIsRead()
    {
        Battery f(true, false);
        // The adapter is left out of enumeration, so the controller starts without it and
        // unplugged.
        f.daemon.devices.removeAll(kAdapter);
        f.daemon.setProperty(kPath, kUPower, "OnBattery", true, false);
        QVERIFY(f.startWithUPower());
        QVERIFY(!f.controller.snapshot->isPluggedIn);

        f.daemon.setDevice(kAdapter, {{"Online", true}});
        f.daemon.devices << kAdapter;
        // DeviceAdded must make the source read the new adapter, whose Online true becomes one
        // plugged-in call.
        f.daemon.emitSignal(kPath, kUPower, "DeviceAdded", {QVariant::fromValue(QDBusObjectPath(kAdapter))});
        QTRY_COMPARE(f.fired, 1);
    }

private:
    StandInBus m_bus;
};

QTEST_GUILESS_MAIN(TestUPowerPowerSource)
#include "tst_upowerpowersource.moc"
