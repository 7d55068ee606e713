#include "controllers/BatteryController.h"
#include "platform/linux/UPowerPowerSource.h"
#include "support/FakeDBusService.h"
#include "support/PrivateDBus.h"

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
struct FakeUPower {
    FakeDBusService service{kUPower, testBusAddress()};
    QStringList devices;

    explicit FakeUPower(bool laptop, bool online)
    {
        service.setMethod(kPath, kUPower, "EnumerateDevices", [this](const QDBusMessage&, QString&) {
            QList<QDBusObjectPath> paths;
            for (const QString& path : devices)
                paths << QDBusObjectPath(path);
            return QVariantList{QVariant::fromValue(paths)};
        });
        service.setMethod(kPath, kUPower, "GetDisplayDevice", [](const QDBusMessage&, QString&) {
            return QVariantList{QVariant::fromValue(QDBusObjectPath(kDisplay))};
        });
        service.setProperty(kPath, kUPower, "OnBattery", !online, false);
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
            devices.prepend(kBattery);
            setDevice(kBattery, {{"Type", uint(2)}, {"IsPresent", true}, {"Percentage", 64.6}});
        }
    }
    void setDevice(const QString& path, const QVariantMap& values)
    {
        for (auto it = values.begin(); it != values.end(); ++it)
            service.setProperty(path, kDevice, it.key(), it.value(), false);
    }
    /// What UPower does when the adapter is plugged or pulled: the adapter, then the battery.
    void setOnline(bool online, double percent)
    {
        service.setProperty(kAdapter, kDevice, "Online", online);
        service.setProperty(kPath, kUPower, "OnBattery", !online);
        service.emitSignal(kDisplay, kProperties, "PropertiesChanged",
                           {kDevice, QVariantMap{{"State", uint(online ? 1 : 2)}, {"Percentage", percent}},
                            QStringList()});
    }
};

struct Battery {
    BusConnection system{testBusAddress()};
    UPowerPowerSource source{system.connection};
    BatteryController controller{source};
    int fired = 0;
    QList<int> percents;
    Battery()
    {
        controller.onPluggedIn = [this] {
            ++fired;
            percents << controller.snapshot->percent;
        };
    }
};
} // namespace

class TestUPowerPowerSource : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        testBusAddress() = m_bus.start();
        QVERIFY2(!testBusAddress().isEmpty(), "dbus-daemon did not start");
    }

    void aLaptopReadsTheDisplayDeviceAndTheAdapter()
    {
        FakeUPower upower(true, true);
        QVERIFY(upower.service.claimName());
        Battery battery;
        battery.controller.start();
        QTRY_VERIFY(battery.source.isLoaded());
        const BatterySnapshot snapshot = battery.controller.snapshot.get();
        QCOMPARE(snapshot.percent, 65);
        QVERIFY(snapshot.hasBattery);
        QVERIFY(snapshot.isPluggedIn);
        QVERIFY(snapshot.isCharging);
        QCOMPARE(snapshot.minutesToFull, std::optional<int>(30));
        QCOMPARE(snapshot.minutesToEmpty, std::nullopt);
        QCOMPARE(battery.fired, 0);
    }

    void startPluggedThenUnplugThenPlugFiresOnce()
    {
        FakeUPower upower(true, true);
        QVERIFY(upower.service.claimName());
        Battery battery;
        battery.controller.start();
        QTRY_VERIFY(battery.source.isLoaded());

        upower.setOnline(false, 64);
        QTRY_VERIFY(!battery.controller.snapshot->isPluggedIn);
        // The battery's own change is a later signal than the adapter's.
        QTRY_COMPARE(battery.controller.snapshot->isCharging, false);
        upower.setOnline(true, 63);
        QTRY_COMPARE(battery.fired, 1);
        QTRY_COMPARE(battery.controller.snapshot->percent, 63);
        QTest::qWait(50);
        QCOMPARE(battery.fired, 1);
    }

    void aDesktopNeverFires()
    {
        FakeUPower upower(false, true);
        QVERIFY(upower.service.claimName());
        Battery battery;
        battery.controller.start();
        QTRY_VERIFY(battery.source.isLoaded());
        QCOMPARE(battery.source.sources(), QList<QVariantMap>{});
        upower.setOnline(false, 0);
        upower.setOnline(true, 0);
        QTest::qWait(100);
        QCOMPARE(battery.fired, 0);
        QCOMPARE(battery.controller.snapshot.get(), BatterySnapshot::noBattery());
    }

    void withoutUPowerThereIsNoReadingUntilItAppears()
    {
        Battery battery;
        battery.controller.start();
        QTest::qWait(100);
        QVERIFY(!battery.source.sources());
        QCOMPARE(battery.controller.snapshot.get(), BatterySnapshot::noBattery());

        FakeUPower upower(true, false);
        QVERIFY(upower.service.claimName());
        QTRY_VERIFY(battery.source.isLoaded());
        QTRY_VERIFY(!battery.controller.snapshot->isPluggedIn);
        QCOMPARE(battery.fired, 0);
        upower.setOnline(true, 65);
        QTRY_COMPARE(battery.fired, 1);
    }

    void aForgedChangeFromAnotherClientIsIgnored()
    {
        FakeUPower upower(true, false);
        QVERIFY(upower.service.claimName());
        Battery battery;
        battery.controller.start();
        QTRY_VERIFY(battery.source.isLoaded());

        BusConnection spoofer{testBusAddress()};
        FakeDBusService::emitSignalFrom(spoofer.connection, kAdapter, kProperties, "PropertiesChanged",
                                        {kDevice, QVariantMap{{"Online", true}}, QStringList()});
        FakeDBusService::emitSignalFrom(spoofer.connection, kPath, kUPower, "DeviceAdded",
                                        {QVariant::fromValue(QDBusObjectPath(kAdapter))});
        // A real change after the forgeries: once it is seen, they have been delivered too.
        upower.service.emitSignal(kDisplay, kProperties, "PropertiesChanged",
                                  {kDevice, QVariantMap{{"Percentage", 40.0}}, QStringList()});
        QTRY_COMPARE(battery.controller.snapshot->percent, 40);
        QVERIFY(!battery.controller.snapshot->isPluggedIn);
        QCOMPARE(battery.fired, 0);
    }

    void anAdapterThatAppearsIsRead()
    {
        FakeUPower upower(true, false);
        upower.devices.removeAll(kAdapter);
        upower.service.setProperty(kPath, kUPower, "OnBattery", true, false);
        QVERIFY(upower.service.claimName());
        Battery battery;
        battery.controller.start();
        QTRY_VERIFY(battery.source.isLoaded());
        QVERIFY(!battery.controller.snapshot->isPluggedIn);

        upower.setDevice(kAdapter, {{"Online", true}});
        upower.devices << kAdapter;
        upower.service.emitSignal(kPath, kUPower, "DeviceAdded", {QVariant::fromValue(QDBusObjectPath(kAdapter))});
        QTRY_COMPARE(battery.fired, 1);
    }

private:
    PrivateDBus m_bus;
};

QTEST_GUILESS_MAIN(TestUPowerPowerSource)
#include "tst_upowerpowersource.moc"
