#include "controllers/LiveActivityMonitor.h"
#include "core/VirtualScheduler.h"
#include "platform/fake/FakeScreenLockMonitor.h"
#include "platform/linux/BlueZConnectWatcher.h"
#include "support/FakeDBusService.h"
#include "support/PrivateDBus.h"

#include <QDBusObjectPath>
#include <QTest>

namespace {
const QString kBlueZ = QStringLiteral("org.bluez");
const QString kDevice = QStringLiteral("org.bluez.Device1");
const QString kObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kHeadset = QStringLiteral("/org/bluez/hci0/dev_00_11_22_33_44_55");
const QString kMouse = QStringLiteral("/org/bluez/hci0/dev_66_77_88_99_AA_BB");

/// BlueZ knowing one paired, disconnected headset.
struct FakeBlueZ {
    FakeDBusService service{kBlueZ, testBusAddress()};
    FakeBlueZ()
    {
        service.setProperty(kHeadset, kDevice, "Name", "Studio Headphones", false);
        service.setProperty(kHeadset, kDevice, "Alias", "Studio Headphones", false);
        service.setProperty(kHeadset, kDevice, "Address", "00:11:22:33:44:55", false);
        service.setProperty(kHeadset, kDevice, "Class", uint(0x240404), false); // audio/video, major 4
        service.setProperty(kHeadset, kDevice, "Connected", false, false);
        service.setMethod("/", kObjectManager, "GetManagedObjects", [this](const QDBusMessage&, QString&) {
            return QVariantList{FakeDBusService::managedObjectsArgument(
                {{kHeadset, {{kDevice, service.properties(kHeadset, kDevice)}}}})};
        });
    }
};

struct Reports {
    QList<BluetoothDevice> devices;
    Subscription observe(BluetoothConnectWatcher& watcher)
    {
        return watcher.registerForConnects([this](const BluetoothDevice& device) { devices << device; });
    }
};
} // namespace

class TestBlueZConnectWatcher : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        testBusAddress() = m_bus.start();
        QVERIFY2(!testBusAddress().isEmpty(), "dbus-daemon did not start");
    }

    void deviceRecordFromProperties()
    {
        const auto full = BlueZConnectWatcher::deviceFrom(
            {{"Name", "Phone"}, {"Alias", "x"}, {"Address", "AA:BB"}, {"Class", uint(0x5a020c)}});
        QCOMPARE(full.name, std::optional<QString>("Phone"));
        QCOMPARE(full.address, std::optional<QString>("AA:BB"));
        QCOMPARE(full.majorClass, std::optional<int>(2));
        // A device without a name is not named by its alias (that would be its address).
        const auto bare = BlueZConnectWatcher::deviceFrom({{"Alias", "AA-BB"}, {"Name", ""}, {"Class", "7"}});
        QVERIFY(!bare.name && !bare.address && !bare.majorClass);
    }

    void aKnownDeviceConnectingIsReportedOncePerConnection()
    {
        FakeBlueZ bluez;
        QVERIFY(bluez.service.claimName());
        BusConnection system{testBusAddress()};
        BlueZConnectWatcher watcher(system.connection);
        Reports reports;
        auto handle = reports.observe(watcher);
        QTRY_VERIFY(watcher.isLoaded());

        bluez.service.setProperty(kHeadset, kDevice, "Connected", true);
        bluez.service.setProperty(kHeadset, kDevice, "Connected", true); // restated: no new connection
        bluez.service.setProperty(kHeadset, kDevice, "Connected", false);
        bluez.service.setProperty(kHeadset, kDevice, "Connected", true);
        QTRY_COMPARE(reports.devices.size(), 2);
        QCOMPARE(reports.devices[0].name, std::optional<QString>("Studio Headphones"));
        QCOMPARE(reports.devices[0].address, std::optional<QString>("00:11:22:33:44:55"));
        QCOMPARE(reports.devices[0].majorClass, std::optional<int>(4));
        QTest::qWait(50);
        QCOMPARE(reports.devices.size(), 2);
    }

    void newDevicesAreReportedWhenTheyAppearConnectedOrConnectUnseen()
    {
        FakeBlueZ bluez;
        QVERIFY(bluez.service.claimName());
        BusConnection system{testBusAddress()};
        BlueZConnectWatcher watcher(system.connection);
        Reports reports;
        auto handle = reports.observe(watcher);
        QTRY_VERIFY(watcher.isLoaded());

        bluez.service.emitSignal("/", kObjectManager, "InterfacesAdded",
                                 {QVariant::fromValue(QDBusObjectPath(kMouse)),
                                  FakeDBusService::interfacesArgument(
                                      {{kDevice, {{"Name", "MX Master"}, {"Connected", true}}}})});
        QTRY_COMPARE(reports.devices.size(), 1);
        QCOMPARE(reports.devices[0].name, std::optional<QString>("MX Master"));
        QVERIFY(!reports.devices[0].address);

        // A device the watcher never saw: its properties are read before it is reported.
        const QString keyboard = QStringLiteral("/org/bluez/hci0/dev_CC");
        bluez.service.setProperty(keyboard, kDevice, "Name", "Office Keyboard", false);
        bluez.service.setProperty(keyboard, kDevice, "Connected", true);
        QTRY_COMPARE(reports.devices.size(), 2);
        QCOMPARE(reports.devices[1].name, std::optional<QString>("Office Keyboard"));
    }

    void signalsFromAnotherClientAreIgnored()
    {
        FakeBlueZ bluez;
        QVERIFY(bluez.service.claimName());
        BusConnection system{testBusAddress()}, spoofer{testBusAddress()};
        BlueZConnectWatcher watcher(system.connection);
        Reports reports;
        auto handle = reports.observe(watcher);
        QTRY_VERIFY(watcher.isLoaded());

        FakeDBusService::emitSignalFrom(spoofer.connection, kHeadset, kProperties, "PropertiesChanged",
                                        {kDevice, QVariantMap{{"Connected", true}}, QStringList()});
        FakeDBusService::emitSignalFrom(
            spoofer.connection, "/", kObjectManager, "InterfacesAdded",
            {QVariant::fromValue(QDBusObjectPath(kMouse)),
             FakeDBusService::interfacesArgument({{kDevice, {{"Name", "Fake"}, {"Connected", true}}}})});
        bluez.service.setProperty(kHeadset, kDevice, "Connected", true);
        QTRY_COMPARE(reports.devices.size(), 1);
        QCOMPARE(reports.devices[0].name, std::optional<QString>("Studio Headphones"));
        QTest::qWait(50);
        QCOMPARE(reports.devices.size(), 1);
    }

    void aDeviceConnectingTwiceWithinTheCooldownIsAnnouncedOnce()
    {
        FakeBlueZ bluez;
        QVERIFY(bluez.service.claimName());
        BusConnection system{testBusAddress()};
        BlueZConnectWatcher watcher(system.connection);
        FakeScreenLockMonitor screenLock;
        VirtualScheduler scheduler;
        LiveActivityMonitor monitor(screenLock, watcher, scheduler);
        QStringList announced;
        monitor.onDeviceConnect = [&](const QString& name, DeviceKind kind) {
            QCOMPARE(kind, DeviceKind::airpods);
            announced << name;
        };
        monitor.start();
        QTRY_VERIFY(watcher.isLoaded());
        scheduler.advance(3);

        auto reconnect = [&] {
            bluez.service.setProperty(kHeadset, kDevice, "Connected", false);
            bluez.service.setProperty(kHeadset, kDevice, "Connected", true);
        };
        reconnect();
        QTRY_VERIFY((scheduler.runDue(), announced.size() == 1));
        scheduler.advance(120);
        reconnect();
        QTest::qWait(100);
        scheduler.runDue();
        QCOMPARE(announced, QStringList{"Studio Headphones"});
        scheduler.advance(480);
        reconnect();
        QTRY_VERIFY((scheduler.runDue(), announced.size() == 2));
    }

private:
    PrivateDBus m_bus;
};

QTEST_GUILESS_MAIN(TestBlueZConnectWatcher)
#include "tst_bluezconnectwatcher.moc"
