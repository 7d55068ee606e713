#include "platform/fake/FakeScreenLockMonitor.h"
#include "platform/linux/DBusScreenLockMonitor.h"
#include "support/FakeDBusService.h"
#include "support/PrivateDBus.h"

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

enum class SessionLookup { byPid, byUserDisplay };

/// logind with one session whose LockedHint starts unlocked.
std::unique_ptr<FakeDBusService> makeLogind(SessionLookup lookup)
{
    auto logind = std::make_unique<FakeDBusService>(kLogind, testBusAddress());
    logind->setMethod(kManagerPath, kManager, "GetSessionByPID", [lookup](const QDBusMessage&, QString& error) {
        if (lookup == SessionLookup::byUserDisplay)
            error = QStringLiteral("PID does not belong to any known session");
        return QVariantList{QVariant::fromValue(QDBusObjectPath(kSessionPath))};
    });
    logind->setMethod(kManagerPath, kManager, "GetUser", [](const QDBusMessage&, QString&) {
        return QVariantList{QVariant::fromValue(QDBusObjectPath(kUserPath))};
    });
    logind->setProperty(kUserPath, "org.freedesktop.login1.User", "Display",
                        FakeDBusService::stringPathPair("2", kSessionPath), false);
    logind->setProperty(kSessionPath, kSession, "LockedHint", false, false);
    return logind;
}

struct Recorder {
    QStringList events;
    Subscription observe(ScreenLockMonitor& monitor)
    {
        return monitor.observe([this] { events << "lock"; }, [this] { events << "unlock"; });
    }
};
} // namespace

class TestScreenLockMonitor : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        testBusAddress() = m_bus.start();
        QVERIFY2(!testBusAddress().isEmpty(), "dbus-daemon did not start");
    }

    void everyObserverIsToldUntilItsHandleIsReleased()
    {
        FakeScreenLockMonitor monitor;
        Recorder panel, island;
        QVERIFY(!monitor.isWatching());
        auto panelHandle = panel.observe(monitor);
        auto islandHandle = island.observe(monitor);
        QVERIFY(monitor.isWatching());
        QCOMPARE(monitor.startCount(), 1);

        monitor.lock();
        monitor.lock();
        islandHandle.reset();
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
            first = monitor.observe([&] { first.reset(); }, {});
            auto secondHandle = second.observe(monitor);
            monitor.lock();
            monitor.lock();
            QCOMPARE(second.events, QStringList({"lock", "lock"}));
            QCOMPARE(monitor.observerCount(), 1);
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
        auto logind = makeLogind(lookup);
        QVERIFY(logind->claimName());
        BusConnection system{testBusAddress()}, session{testBusAddress()};
        DBusScreenLockMonitor monitor(system.connection, session.connection);
        Recorder recorder;
        auto handle = recorder.observe(monitor);
        QTRY_VERIFY(monitor.isListening());
        QCOMPARE(monitor.source(), DBusScreenLockMonitor::Source::logind);

        logind->setProperty(kSessionPath, kSession, "LockedHint", true);
        QTRY_COMPARE(recorder.events, QStringList({"lock"}));
        logind->setProperty(kSessionPath, kSession, "LockedHint", true); // restated, not a new lock
        logind->setProperty(kSessionPath, kSession, "LockedHint", false);
        QTRY_COMPARE(recorder.events, QStringList({"lock", "unlock"}));
        logind->setProperty(kSessionPath, kSession, "LockedHint", true);
        logind->setProperty(kSessionPath, kSession, "LockedHint", false);
        QTRY_COMPARE(recorder.events, QStringList({"lock", "unlock", "lock", "unlock"}));
    }

    void signalsFromAnyoneButTheOwnerAreIgnored()
    {
        auto logind = makeLogind(SessionLookup::byPid);
        QVERIFY(logind->claimName());
        BusConnection system{testBusAddress()}, session{testBusAddress()}, spoofer{testBusAddress()};
        DBusScreenLockMonitor monitor(system.connection, session.connection);
        Recorder recorder;
        auto handle = recorder.observe(monitor);
        QTRY_VERIFY(monitor.isListening());

        FakeDBusService::emitSignalFrom(spoofer.connection, kSessionPath, kProperties, "PropertiesChanged",
                                        {kSession, QVariantMap{{"LockedHint", true}}, QStringList()});
        // Another session's hint from the owner is not ours either.
        logind->emitSignal("/org/freedesktop/login1/session/_99", kProperties, "PropertiesChanged",
                           {kSession, QVariantMap{{"LockedHint", true}}, QStringList()});
        // The owner's own change comes after the forgeries: when it is seen, they were delivered.
        logind->setProperty(kSessionPath, kSession, "LockedHint", true);
        QTRY_COMPARE(recorder.events, QStringList({"lock"}));
        QTest::qWait(50);
        QCOMPARE(recorder.events, QStringList({"lock"}));
    }

    void withoutLogindTheScreenSaverIsHeard()
    {
        FakeDBusService screenSaver(kScreenSaver, testBusAddress());
        QVERIFY(screenSaver.claimName());
        BusConnection system{testBusAddress()}, session{testBusAddress()}, spoofer{testBusAddress()};
        DBusScreenLockMonitor monitor(system.connection, session.connection);
        Recorder recorder;
        auto handle = recorder.observe(monitor);
        QTRY_VERIFY(monitor.isListening());
        QCOMPARE(monitor.source(), DBusScreenLockMonitor::Source::screenSaver);

        FakeDBusService::emitSignalFrom(spoofer.connection, kScreenSaverPath, kScreenSaver, "ActiveChanged", {true});
        screenSaver.emitSignal(kScreenSaverPath, kScreenSaver, "ActiveChanged", {true});
        screenSaver.emitSignal(kScreenSaverPath, kScreenSaver, "ActiveChanged", {false});
        QTRY_COMPARE(recorder.events, QStringList({"lock", "unlock"}));
        QTest::qWait(50);
        QCOMPARE(recorder.events, QStringList({"lock", "unlock"}));
    }

    void nothingIsReportedAfterTheLastObserverLeaves()
    {
        auto logind = makeLogind(SessionLookup::byPid);
        QVERIFY(logind->claimName());
        BusConnection system{testBusAddress()}, session{testBusAddress()};
        DBusScreenLockMonitor monitor(system.connection, session.connection);
        Recorder recorder;
        auto handle = recorder.observe(monitor);
        QTRY_VERIFY(monitor.isListening());
        handle.reset();
        QVERIFY(!monitor.isListening());

        logind->setProperty(kSessionPath, kSession, "LockedHint", true);
        QTest::qWait(100);
        QVERIFY(recorder.events.isEmpty());

        // Watching again starts from the current state as the new baseline.
        Recorder again;
        auto second = again.observe(monitor);
        QTRY_VERIFY(monitor.isListening());
        logind->setProperty(kSessionPath, kSession, "LockedHint", false);
        QTRY_COMPARE(again.events, QStringList({"unlock"}));
    }

private:
    PrivateDBus m_bus;
};

QTEST_GUILESS_MAIN(TestScreenLockMonitor)
#include "tst_screenlockmonitor.moc"
