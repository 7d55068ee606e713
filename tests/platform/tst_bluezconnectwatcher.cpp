/*
 * Tests BlueZConnectWatcher against a fake BlueZ service on a private dbus-daemon started once in
 * initTestCase. The cases cover reading device records from properties, reporting each new
 * connection once, reporting devices that appear or that connect unseen, ignoring signals from a
 * connection that does not own the name, and the announcement cooldown in LiveActivityMonitor.
 * FakeBlueZ serves one paired, disconnected headset through GetManagedObjects. Watching claims the
 * name first, then subscribes and waits for the watcher to load, so each case starts from a loaded
 * watcher.
 */
#include "controllers/LiveActivityMonitor.h"
#include "core/VirtualScheduler.h"
#include "platform/fake/FakeScreenLockMonitor.h"
#include "platform/linux/BlueZConnectWatcher.h"
#include "support/DaemonFixture.h"
#include "support/FakeDBusService.h"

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
struct FakeBlueZ : FakeDBusService {
    FakeBlueZ() : FakeDBusService(kBlueZ, testBusAddress())
    {
        setProperty(kHeadset, kDevice, "Name", "Studio Headphones", false);
        setProperty(kHeadset, kDevice, "Alias", "Studio Headphones", false);
        setProperty(kHeadset, kDevice, "Address", "00:11:22:33:44:55", false);
        setProperty(kHeadset, kDevice, "Class", uint(0x240404), false); // audio/video, major 4
        setProperty(kHeadset, kDevice, "Connected", false, false);
        // The reply reads the headset's properties when called, so it reflects every change made
        // before the watcher asks.
        setMethod("/", kObjectManager, "GetManagedObjects", [this](const QDBusMessage&, QString&) {
            return QVariantList{
                FakeDBusService::managedObjectsArgument({{kHeadset, {{kDevice, properties(kHeadset, kDevice)}}}})};
        });
    }
};

/// The watcher under test with BlueZ, and what the watcher reported once observed.
struct Watching : DaemonFixture<FakeBlueZ, BlueZConnectWatcher> {
    QList<BluetoothDevice> devices;
    // Held for the fixture's lifetime so the subscription stays in place while the case runs.
    Subscription handle;

    /// BlueZ takes its name, the watcher is observed, and it has read the devices BlueZ knows.
    bool startLoaded()
    {
        // Without the name, no watcher can load, so the fixture reports failure at once.
        if (!daemon.claimName())
            return false;
        handle = watcher.registerForConnects([this](const BluetoothDevice& device) { devices << device; });
        // Gives false if the watcher has not loaded before qWaitFor times out.
        return QTest::qWaitFor([this] { return watcher.isLoaded(); });
    }
};
} // namespace

class TestBlueZConnectWatcher : public QObject {
    Q_OBJECT

private slots:
    // Every fixture connects to this bus through testBusAddress, so it must be running before any
    // case.
    void initTestCase() { QVERIFY2(m_bus.start(), "dbus-daemon did not start"); }

    void deviceRecordFromProperties()
    {
        const auto full = BlueZConnectWatcher::deviceFrom(
            {{"Name", "Phone"}, {"Alias", "x"}, {"Address", "AA:BB"}, {"Class", uint(0x5a020c)}});
        QCOMPARE(full.name, std::optional<QString>("Phone"));
        QCOMPARE(full.address, std::optional<QString>("AA:BB"));
        // The major class is taken from the numeric Class value.
        QCOMPARE(full.majorClass, std::optional<int>(2));
        // A device without a name is not named by its alias (that would be its address).
        const auto bare = BlueZConnectWatcher::deviceFrom({{"Alias", "AA-BB"}, {"Name", ""}, {"Class", "7"}});
        // An empty Name counts as absent, and a Class given as a string is not read as a number.
        QVERIFY(!bare.name && !bare.address && !bare.majorClass);
    }

    void aKnownDeviceConnectingIsReportedOncePerConnection()
    {
        Watching f;
        QVERIFY(f.startLoaded());

        f.daemon.setProperty(kHeadset, kDevice, "Connected", true);
        f.daemon.setProperty(kHeadset, kDevice, "Connected", true); // restated: no new connection
        f.daemon.setProperty(kHeadset, kDevice, "Connected", false);
        f.daemon.setProperty(kHeadset, kDevice, "Connected", true);
        // Only the transitions from disconnected to connected count: the first true and the true
        // after false.
        QTRY_COMPARE(f.devices.size(), 2);
        QCOMPARE(f.devices[0].name, std::optional<QString>("Studio Headphones"));
        QCOMPARE(f.devices[0].address, std::optional<QString>("00:11:22:33:44:55"));
        QCOMPARE(f.devices[0].majorClass, std::optional<int>(4));
        // The short wait catches any late duplicate report.
        QTest::qWait(50);
        QCOMPARE(f.devices.size(), 2);
    }

    void newDevicesAreReportedWhenTheyAppearConnectedOrConnectUnseen()
    {
        Watching f;
        QVERIFY(f.startLoaded());

        f.daemon.emitSignal("/", kObjectManager, "InterfacesAdded",
                                 {QVariant::fromValue(QDBusObjectPath(kMouse)),
                                  FakeDBusService::interfacesArgument(
                                      {{kDevice, {{"Name", "MX Master"}, {"Connected", true}}}})});
        QTRY_COMPARE(f.devices.size(), 1);
        QCOMPARE(f.devices[0].name, std::optional<QString>("MX Master"));
        // InterfacesAdded carried no Address, so the record leaves it empty.
        QVERIFY(!f.devices[0].address);

        // A device the watcher never saw: its properties are read before it is reported.
        const QString keyboard = QStringLiteral("/org/bluez/hci0/dev_CC");
        f.daemon.setProperty(keyboard, kDevice, "Name", "Office Keyboard", false);
        f.daemon.setProperty(keyboard, kDevice, "Connected", true);
        QTRY_COMPARE(f.devices.size(), 2);
        QCOMPARE(f.devices[1].name, std::optional<QString>("Office Keyboard"));
    }

    void signalsFromAnotherClientAreIgnored()
    {
        Watching f;
        QVERIFY(f.startLoaded());
        // A second connection to the same bus sends with a sender other than the name owner.
        BusConnection spoofer{testBusAddress()};

        FakeDBusService::emitSignalFrom(spoofer.connection, kHeadset, kProperties, "PropertiesChanged",
                                        {kDevice, QVariantMap{{"Connected", true}}, QStringList()});
        FakeDBusService::emitSignalFrom(
            spoofer.connection, "/", kObjectManager, "InterfacesAdded",
            {QVariant::fromValue(QDBusObjectPath(kMouse)),
             FakeDBusService::interfacesArgument({{kDevice, {{"Name", "Fake"}, {"Connected", true}}}})});
        // Only this change, from the fake service itself, may be reported.
        f.daemon.setProperty(kHeadset, kDevice, "Connected", true);
        QTRY_COMPARE(f.devices.size(), 1);
        QCOMPARE(f.devices[0].name, std::optional<QString>("Studio Headphones"));
        QTest::qWait(50);
        QCOMPARE(f.devices.size(), 1);
    }

    void aDeviceConnectingTwiceWithinTheCooldownIsAnnouncedOnce()
    {
        DaemonFixture<FakeBlueZ, BlueZConnectWatcher> bluez;
        QVERIFY(bluez.daemon.claimName());
        FakeScreenLockMonitor screenLock;
        VirtualScheduler scheduler;
        LiveActivityMonitor monitor(screenLock, bluez.watcher, scheduler);
        QStringList announced;
        monitor.onDeviceConnect = [&](const QString& name, DeviceKind kind) {
            // The headset must be announced with the airpods kind.
            QCOMPARE(kind, DeviceKind::airpods);
            announced << name;
        };
        monitor.start();
        QTRY_VERIFY(bluez.watcher.isLoaded());
        // The virtual clock is moved forward before the first reconnect.
        scheduler.advance(3);

        auto reconnect = [&] {
            bluez.daemon.setProperty(kHeadset, kDevice, "Connected", false);
            bluez.daemon.setProperty(kHeadset, kDevice, "Connected", true);
        };
        reconnect();
        // The comma runs due scheduled work on each poll before checking the count.
        QTRY_VERIFY((scheduler.runDue(), announced.size() == 1));
        // A reconnect after 120 on the virtual clock falls inside the cooldown and must not be
        // announced.
        scheduler.advance(120);
        reconnect();
        QTest::qWait(100);
        scheduler.runDue();
        QCOMPARE(announced, QStringList{"Studio Headphones"});
        // A further 480, 600 in all since the first announcement, ends the cooldown, so the next
        // reconnect is announced again.
        scheduler.advance(480);
        reconnect();
        QTRY_VERIFY((scheduler.runDue(), announced.size() == 2));
    }

private:
    StandInBus m_bus;
};

QTEST_GUILESS_MAIN(TestBlueZConnectWatcher)
#include "tst_bluezconnectwatcher.moc"
