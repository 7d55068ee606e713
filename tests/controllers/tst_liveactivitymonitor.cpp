/*
 * Tests a monitor that passes on screen lock and unlock events and announces Bluetooth device
 * connects, using fake lock and connect sources and a virtual clock. Each test builds a Fixture
 * whose callbacks append short strings to one event list, so results are compared as ordered text.
 * A connect reported by the fake watcher is only decided when the scheduler runs due tasks, so
 * tests call runDue or advance before checking. The tests pin down the quiet period after start,
 * per-device cooldowns, name-based device kinds, which devices are dropped, and what happens after
 * stop or destruction.
 */
#include "controllers/LiveActivityMonitor.h"
#include "core/VirtualScheduler.h"
#include "platform/fake/FakeBluetoothConnectWatcher.h"
#include "platform/fake/FakeScreenLockMonitor.h"

#include <QTest>

namespace {
// Members are built in declaration order, so the scheduler and both fakes exist before the monitor
// that takes them; the monitor is declared after them and so is destroyed before them.
struct Fixture {
    VirtualScheduler scheduler;
    FakeScreenLockMonitor screenLock;
    FakeBluetoothConnectWatcher bluetooth;
    // Held by pointer so a test can destroy the monitor while the fakes and the scheduler live on.
    std::unique_ptr<LiveActivityMonitor> monitor =
        std::make_unique<LiveActivityMonitor>(screenLock, bluetooth, scheduler);
    QStringList events;

    Fixture()
    {
        monitor->onLock = [this] { events << "lock"; };
        monitor->onUnlock = [this] { events << "unlock"; };
        // Connects are recorded as name/kind-number, the same text announced() builds, so expected
        // entries compare equal.
        monitor->onDeviceConnect = [this](const QString& name, DeviceKind kind) {
            events << QStringLiteral("%1/%2").arg(name).arg(static_cast<int>(kind));
        };
    }
    /// A connect as the system reports it, then the main-thread decision.
    void connect(std::optional<QString> name, std::optional<QString> address = {}, std::optional<int> major = {})
    {
        // The fake only reports the connect; the monitor's decision waits on the scheduler, so
        // runDue must follow before anything reaches events.
        bluetooth.connectDevice({std::move(name), std::move(address), major});
        scheduler.runDue();
    }
    QString announced(const QString& name, DeviceKind kind) const
    {
        return QStringLiteral("%1/%2").arg(name).arg(static_cast<int>(kind));
    }
};
} // namespace

Q_DECLARE_METATYPE(DeviceKind)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<int>)

class TestLiveActivityMonitor : public QObject {
    Q_OBJECT

private slots:
    // Rows show that matching ignores case (HEADPHONES), that MX counts only when a space follows
    // it (MX3S stays generic), and that a name matching several rules takes the earbud kind, so
    // that rule is checked before keyboard and mouse.
    void kindFromName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<DeviceKind>("kind");
        QTest::newRow("Office Keyboard") << "Office Keyboard" << DeviceKind::keyboard;
        QTest::newRow("Magic Keypad") << "Magic Keypad" << DeviceKind::keyboard;
        QTest::newRow("MX 3S") << "MX 3S" << DeviceKind::mouse;
        QTest::newRow("MX without space") << "MX3S" << DeviceKind::generic;
        QTest::newRow("Sport AirPods") << "Sport AirPods" << DeviceKind::airpods;
        QTest::newRow("Ear Buds 2") << "Ear Buds 2" << DeviceKind::airpods;
        QTest::newRow("Headphones") << "Studio HEADPHONES" << DeviceKind::airpods;
        QTest::newRow("Touch Trackpad") << "Touch Trackpad" << DeviceKind::mouse;
        QTest::newRow("Mouse") << "Travel Mouse" << DeviceKind::mouse;
        QTest::newRow("first rule wins") << "Buds Keyboard Mouse" << DeviceKind::airpods;
        QTest::newRow("Stylus") << "Stylus" << DeviceKind::generic;
        QTest::newRow("empty") << "" << DeviceKind::generic;
    }
    void kindFromName()
    {
        QFETCH(QString, name);
        QFETCH(DeviceKind, kind);
        // deviceKind is static, so no monitor or fixture is needed to classify a name.
        QCOMPARE(LiveActivityMonitor::deviceKind(name), kind);
    }

    void filtersAndAnnouncedName_data()
    {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<std::optional<int>>("majorClass");
        QTest::addColumn<QString>("announced"); // empty: dropped
        QTest::addColumn<DeviceKind>("kind");
        using Name = std::optional<QString>;
        using Major = std::optional<int>;
        // An empty announced value means the connect must be dropped. A name with Phone is
        // dropped, yet Headphones alone is not; major classes 1 and 2 are dropped even with a
        // mouse name; a nameless device is announced as Bluetooth Device; a name with markup is
        // announced unchanged and still classed as a keyboard.
        QTest::newRow("Work Phone") << Name("Work Phone") << Major() << "" << DeviceKind::generic;
        QTest::newRow("iPhone") << Name("Anna's iPhone") << Major(1) << "" << DeviceKind::generic;
        QTest::newRow("major class 2") << Name("Travel Mouse") << Major(2) << "" << DeviceKind::generic;
        QTest::newRow("nameless") << Name() << Major() << "Bluetooth Device" << DeviceKind::generic;
        QTest::newRow("headphones are not phones") << Name("Headphones") << Major(4) << "Headphones"
                                                   << DeviceKind::airpods;
        QTest::newRow("headphones next to a phone") << Name("Headphone for Phone") << Major() << ""
                                                    << DeviceKind::generic;
        QTest::newRow("hostile name kept as text") << Name("<b>Keyboard</b> & co") << Major(5)
                                                   << "<b>Keyboard</b> & co" << DeviceKind::keyboard;
    }
    void filtersAndAnnouncedName()
    {
        QFETCH(std::optional<QString>, name);
        QFETCH(std::optional<int>, majorClass);
        QFETCH(QString, announced);
        QFETCH(DeviceKind, kind);
        Fixture f;
        f.monitor->start();
        // Advancing 3 s first leaves the quiet period after start, so only the name and class
        // filters decide.
        f.scheduler.advance(3);
        f.connect(name, QStringLiteral("AA:BB:CC:DD:EE:01"), majorClass);
        if (announced.isEmpty())
            QCOMPARE(f.events, QStringList());
        else
            QCOMPARE(f.events, QStringList{f.announced(announced, kind)});
    }

    void quietPeriodDropsWithoutStartingACooldown()
    {
        Fixture f;
        // Before start no connect is watched, so this one is lost, not delayed.
        f.connect("Keyboard", "AA"); // not started: nothing is announced
        f.monitor->start();
        f.scheduler.advance(1);
        f.connect("Keyboard", "AA");
        QVERIFY(f.events.isEmpty());
        // The quiet period lasts 2.5 s from start: the connect at 1 s was dropped, and at 2.5 s
        // the same device AA is announced, so a drop in the quiet period sets no cooldown for it.
        f.scheduler.advance(1.5); // exactly the end of the quiet period
        f.connect("Keyboard", "AA");
        QCOMPARE(f.events, QStringList{f.announced("Keyboard", DeviceKind::keyboard)});
    }

    void cooldownPerDevice()
    {
        Fixture f;
        f.monitor->start();
        f.scheduler.advance(3);
        f.connect("Keyboard", "AA");
        // The cooldown is 600 s per device: 599 s after the first announcement AA is dropped, at
        // 600 s it is announced again.
        f.scheduler.advance(599);
        f.connect("Keyboard", "AA");
        QCOMPARE(f.events.size(), 1);
        f.scheduler.advance(1); // t + 600
        f.connect("Keyboard", "AA");
        QCOMPARE(f.events.size(), 2);
        f.scheduler.advance(599); // measured from the new announcement
        f.connect("Keyboard", "AA");
        QCOMPARE(f.events.size(), 2);

        // Same name, other address: another device. No address: keyed by its name.
        f.connect("Keyboard", "BB");
        // Count: AA twice, BB once and the first address-less Keyboard once make 4; the second
        // address-less connect hits the first one's cooldown.
        f.connect("Keyboard");
        f.connect("Keyboard");
        QCOMPARE(f.events.size(), 4);
    }

    void theDecisionUsesTheTimeTheTaskRuns()
    {
        Fixture f;
        f.monitor->start();
        f.scheduler.advance(2.4);
        f.bluetooth.connectDevice({QStringLiteral("Mouse"), QStringLiteral("AA"), {}});
        QVERIFY(f.events.isEmpty()); // decided later on the main thread, not in the report
        // Reaching 2.5 s would end the quiet period, yet nothing is announced, because the
        // scheduler ran the queued decision at its due time rather than at the end of the advance.
        f.scheduler.advance(0.1);
        QCOMPARE(f.events.size(), 0); // the task ran at 2.4, inside the quiet period
    }

    // Repeated locks and unlocks are not merged; each one after start is passed on in order.
    void lockAndUnlockAreAlwaysReported()
    {
        Fixture f;
        f.screenLock.lock(); // before start: not observed
        f.monitor->start();
        f.screenLock.lock();
        f.screenLock.lock();
        f.screenLock.unlock();
        f.screenLock.unlock();
        QCOMPARE(f.events, QStringList({"lock", "lock", "unlock", "unlock"}));
    }

    void stopEndsObservingAndKeepsTheTimes()
    {
        Fixture f;
        f.monitor->start();
        f.scheduler.advance(3);
        f.connect("Keyboard", "AA");
        // After stop neither fake is watched, so the lock and the Mouse connect below are lost.
        f.monitor->stop();
        QVERIFY(!f.screenLock.isWatching());
        QVERIFY(!f.bluetooth.isWatching());
        f.screenLock.lock();
        f.connect("Mouse", "BB");
        QCOMPARE(f.events.size(), 1);

        f.monitor->start();
        f.scheduler.advance(3);
        // Cooldown times survive stop and start: AA, announced at 3 s, is inside its 600 s window
        // at 6 s, while BB was never announced and goes through.
        f.connect("Keyboard", "AA"); // still within its cooldown
        f.connect("Mouse", "BB");
        QCOMPARE(f.events, QStringList({f.announced("Keyboard", DeviceKind::keyboard),
                                        f.announced("Mouse", DeviceKind::mouse)}));
    }

    void aMonitorGoneBeforeItsTaskRunsDoesNothing()
    {
        Fixture f;
        f.monitor->start();
        f.scheduler.advance(3);
        f.bluetooth.connectDevice({QStringLiteral("Mouse"), QStringLiteral("AA"), {}});
        // The connect's decision is queued before the monitor is destroyed; running it afterwards
        // must not call back, and destruction has already stopped the Bluetooth watch.
        f.monitor.reset();
        f.scheduler.runDue();
        QVERIFY(f.events.isEmpty());
        QVERIFY(!f.bluetooth.isWatching());
    }
};

QTEST_GUILESS_MAIN(TestLiveActivityMonitor)
#include "tst_liveactivitymonitor.moc"
