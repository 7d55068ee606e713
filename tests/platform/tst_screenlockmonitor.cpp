/*
 * Tests screen-lock observation through the ScreenLockMonitor interface: a fake monitor checks
 * subscription bookkeeping, and DBusScreenLockMonitor runs against fake logind and screensaver
 * services on a private dbus-daemon started once in initTestCase. An observer passes lock and
 * unlock callbacks to observe and keeps the returned Subscription; the monitor watches while any
 * handle is held and stops when the last is released. The D-Bus monitor follows the session's
 * LockedHint from logind and falls back to ScreenSaver ActiveChanged when logind is absent or the
 * system bus is unreachable. It reports only changes, and only from the name's owner and this
 * session.
 */
#include "platform/fake/FakeScreenLockMonitor.h"
#include "platform/linux/DBusAsyncCall.h"
#include "platform/linux/DBusScreenLockMonitor.h"
#include "support/DaemonFixture.h"
#include "support/FakeDBusService.h"

#include <QDBusObjectPath>
#include <QSignalSpy>
#include <QTest>

namespace {
const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSessionPath = QStringLiteral("/org/freedesktop/login1/session/_32");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");
const QString kUserPath = QStringLiteral("/org/freedesktop/login1/user/_1000");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kScreenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");

// byPid lets GetSessionByPID answer; byUserDisplay makes it fail so the session must be found
// through GetUser and the user's Display property.
enum class SessionLookup { byPid, byUserDisplay };

/// logind with one session whose LockedHint starts unlocked.
struct FakeLogind : FakeDBusService {
    explicit FakeLogind(SessionLookup lookup = SessionLookup::byPid) : FakeDBusService(kLogind, testBusAddress())
    {
        setMethod(kManagerPath, kManager, "GetSessionByPID", [lookup](const QDBusMessage&, QString& error) {
            if (lookup == SessionLookup::byUserDisplay)
                error = QStringLiteral("PID does not belong to any known session");
            return QVariantList{QVariant::fromValue(QDBusObjectPath(kSessionPath))};
        });
        setMethod(kManagerPath, kManager, "GetUser", [](const QDBusMessage&, QString&) {
            return QVariantList{QVariant::fromValue(QDBusObjectPath(kUserPath))};
        });
        // Display is a (string, object path) pair pointing at the same session GetSessionByPID
        // returns.
        setProperty(kUserPath, "org.freedesktop.login1.User", "Display",
                    FakeDBusService::stringPathPair("2", kSessionPath), false);
        setProperty(kSessionPath, kSession, "LockedHint", false, false);
    }
};

/// The screensaver, alone on the bus: no logind answers.
struct FakeScreenSaver : FakeDBusService {
    // It claims only the screensaver name, so with no logind on the bus the monitor must fall back
    // to it.
    FakeScreenSaver() : FakeDBusService(kScreenSaver, testBusAddress()) {}
};

struct Recorder {
    QStringList events;
    Subscription observe(ScreenLockMonitor& monitor)
    {
        // The callbacks capture this Recorder, which must stay alive as long as the returned
        // handle can fire; events records the order in which the monitor reported.
        return monitor.observe([this] { events << "lock"; }, [this] { events << "unlock"; });
    }
};

/// The monitor under test with the lock service it follows, and what it reported once observed.
template <typename Daemon>
struct Watching : DaemonFixture<Daemon, DBusScreenLockMonitor> {
    using DaemonFixture<Daemon, DBusScreenLockMonitor>::DaemonFixture;
    Recorder recorder;
    Subscription handle;

    /// The service takes its name, the monitor is observed, and it hears the service.
    bool startListening()
    {
        // The name is claimed before observing so the monitor finds an owner when it starts
        // watching.
        if (!this->daemon.claimName())
            return false;
        handle = recorder.observe(this->watcher);
        // Observation starts asynchronously, so the wait is needed before any change is sent or it
        // could be missed.
        return QTest::qWaitFor([this] { return this->watcher.isListening(); });
    }
};
} // namespace

class TestScreenLockMonitor : public QObject {
    Q_OBJECT

private slots:
    // One bus for every test function; each fixture claims and releases its own service name on
    // it.
    void initTestCase() { QVERIFY2(m_bus.start(), "dbus-daemon did not start"); }

    void everyObserverIsToldUntilItsHandleIsReleased()
    {
        FakeScreenLockMonitor monitor;
        Recorder panel, island;
        QVERIFY(!monitor.isWatching());
        auto panelHandle = panel.observe(monitor);
        auto islandHandle = island.observe(monitor);
        QVERIFY(monitor.isWatching());
        // Two observers still start the monitor only once.
        QCOMPARE(monitor.startCount(), 1);

        monitor.lock();
        monitor.lock();
        islandHandle.reset();
        // The island handle was released first, so only the panel hears the unlock.
        monitor.unlock();
        QCOMPARE(panel.events, QStringList({"lock", "lock", "unlock"}));
        QCOMPARE(island.events, QStringList({"lock", "lock"}));
        QVERIFY(monitor.isWatching());

        panelHandle.reset();
        QVERIFY(!monitor.isWatching());
    }

    void anObserverMayLeaveWhileBeingToldAndHandlesMayOutliveTheMonitor()
    {
        Subscription late;
        {
            FakeScreenLockMonitor monitor;
            Recorder second;
            Subscription first;
            // first is declared before being assigned so the callback can release its own handle
            // while the monitor is telling observers.
            first = monitor.observe([&] { first.reset(); }, {});
            auto secondHandle = second.observe(monitor);
            monitor.lock();
            monitor.lock();
            QCOMPARE(second.events, QStringList({"lock", "lock"}));
            // After the first lock the self-releasing observer is gone, leaving only second.
            QCOMPARE(monitor.observerCount(), 1);
            // This handle outlives the monitor when the scope ends.
            late = monitor.observe({}, {});
        }
        late.reset(); // the monitor is gone; releasing must not touch it
    }

    void logindLockedHintReportsEachChange_data()
    {
        QTest::addColumn<SessionLookup>("lookup");
        QTest::newRow("session of this process") << SessionLookup::byPid;
        QTest::newRow("user's display session") << SessionLookup::byUserDisplay;
    }
    void logindLockedHintReportsEachChange()
    {
        QFETCH(SessionLookup, lookup);
        Watching<FakeLogind> f(lookup);
        QVERIFY(f.startListening());
        // Both lookups must end on logind, one directly by PID and one through the user's display
        // session.
        QCOMPARE(f.watcher.source(), DBusScreenLockMonitor::Source::logind);

        f.daemon.setProperty(kSessionPath, kSession, "LockedHint", true);
        QTRY_COMPARE(f.recorder.events, QStringList({"lock"}));
        f.daemon.setProperty(kSessionPath, kSession, "LockedHint", true); // restated, not a new lock
        f.daemon.setProperty(kSessionPath, kSession, "LockedHint", false);
        // Each change is compared with the last known state, so only true→false produces the
        // unlock.
        QTRY_COMPARE(f.recorder.events, QStringList({"lock", "unlock"}));
        f.daemon.setProperty(kSessionPath, kSession, "LockedHint", true);
        f.daemon.setProperty(kSessionPath, kSession, "LockedHint", false);
        QTRY_COMPARE(f.recorder.events, QStringList({"lock", "unlock", "lock", "unlock"}));
    }

    void signalsFromAnyoneButTheOwnerAreIgnored()
    {
        Watching<FakeLogind> f;
        QVERIFY(f.startListening());
        // A separate connection that does not own the logind name, standing in for any other
        // sender.
        BusConnection spoofer{testBusAddress()};

        FakeDBusService::emitSignalFrom(spoofer.connection, kSessionPath, kProperties, "PropertiesChanged",
                                        {kSession, QVariantMap{{"LockedHint", true}}, QStringList()});
        // Another session's hint from the owner is not ours either.
        f.daemon.emitSignal("/org/freedesktop/login1/session/_99", kProperties, "PropertiesChanged",
                            {kSession, QVariantMap{{"LockedHint", true}}, QStringList()});
        // The owner's own change comes after the forgeries: when it is seen, they were delivered.
        f.daemon.setProperty(kSessionPath, kSession, "LockedHint", true);
        QTRY_COMPARE(f.recorder.events, QStringList({"lock"}));
        // The short wait gives any late delivery a chance to show before the final check.
        QTest::qWait(50);
        QCOMPARE(f.recorder.events, QStringList({"lock"}));
    }

    void withoutLogindTheScreenSaverIsHeard()
    {
        Watching<FakeScreenSaver> f;
        QVERIFY(f.startListening());
        BusConnection spoofer{testBusAddress()};
        // No logind answers on this bus, so the monitor settles on the screensaver.
        QCOMPARE(f.watcher.source(), DBusScreenLockMonitor::Source::screenSaver);

        // The spoofed true is dropped; only the owner's true and false produce lock and unlock.
        FakeDBusService::emitSignalFrom(spoofer.connection, kScreenSaverPath, kScreenSaver, "ActiveChanged", {true});
        f.daemon.emitSignal(kScreenSaverPath, kScreenSaver, "ActiveChanged", {true});
        f.daemon.emitSignal(kScreenSaverPath, kScreenSaver, "ActiveChanged", {false});
        QTRY_COMPARE(f.recorder.events, QStringList({"lock", "unlock"}));
        QTest::qWait(50);
        QCOMPARE(f.recorder.events, QStringList({"lock", "unlock"}));
    }

    // A session without any system bus (a container, a nested or remote session): the system bus
    // address names a socket nobody listens on.
    void withoutASystemBusTheScreenSaverIsHeard()
    {
        // Set before QDBusConnection::systemBus() is asked for, so that connection targets a
        // socket with no listener.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/quillhaven-test/system_bus_socket");
        const QDBusConnection system = QDBusConnection::systemBus();
        QVERIFY(!system.isConnected());
        FakeScreenSaver saver;
        QVERIFY(saver.claimName());
        BusConnection session{testBusAddress()};
        // Both connections are passed in, which lets the test choose a dead system bus and the
        // private session bus.
        DBusScreenLockMonitor monitor(system, session.connection);
        Recorder recorder;
        const Subscription handle = recorder.observe(monitor);
        QTRY_VERIFY(monitor.isListening());
        QCOMPARE(monitor.source(), DBusScreenLockMonitor::Source::screenSaver);

        saver.emitSignal(kScreenSaverPath, kScreenSaver, "ActiveChanged", {true});
        saver.emitSignal(kScreenSaverPath, kScreenSaver, "ActiveChanged", {false});
        QTRY_COMPARE(recorder.events, QStringList({"lock", "unlock"}));

        // Every call on it is answered, with an error, once the caller has returned.
        QStringList answers;
        QObject context;
        // Asked on the disconnected system bus, the call still delivers its reply through the
        // callback, as an error.
        callDBusAsync(system, QDBusMessage::createMethodCall(kLogind, kManagerPath, kManager, "GetUser"), &context,
                      [&answers](const QDBusMessage& reply) { answers << reply.errorName(); });
        // Still empty right after the call, showing the answer is not given synchronously.
        QVERIFY(answers.isEmpty());
        QTRY_COMPARE(answers, QStringList{QStringLiteral("org.freedesktop.DBus.Error.Disconnected")});
    }

    void nothingIsReportedAfterTheLastObserverLeaves()
    {
        Watching<FakeLogind> f;
        QVERIFY(f.startListening());
        f.handle.reset();
        // Releasing the last handle stops listening at once, without waiting for the bus.
        QVERIFY(!f.watcher.isListening());

        // Changed while nobody listens, so it must not be reported later either.
        f.daemon.setProperty(kSessionPath, kSession, "LockedHint", true);
        QTest::qWait(100);
        QVERIFY(f.recorder.events.isEmpty());

        // Watching again starts from the current state as the new baseline.
        Recorder again;
        auto second = again.observe(f.watcher);
        QTRY_VERIFY(f.watcher.isListening());
        // The new baseline is locked (true), so no lock is reported on resubscribing and the
        // change to false is an unlock.
        f.daemon.setProperty(kSessionPath, kSession, "LockedHint", false);
        QTRY_COMPARE(again.events, QStringList({"unlock"}));
    }

private:
    // The dbus-daemon started once in initTestCase and shared by every test function.
    StandInBus m_bus;
};

QTEST_GUILESS_MAIN(TestScreenLockMonitor)
#include "tst_screenlockmonitor.moc"
