/*
 * Checks how SessionInstanceGuard settles which launch is the running copy. On a private
 * dbus-daemon, each guard gets a bus connection and a runtime folder. claim() takes the well-known
 * name or reports it held elsewhere, and the holder turns the one ShowSettings call into
 * showSettingsRequested. Without a reachable bus, claim() falls back to a lock file in the runtime
 * folder, held for as long as the holding guard lives. An optional third path names a lock beside
 * the settings, and when that lock cannot be used, claim() answers refused. CapturedStandardError
 * collects what claim() writes to standard error, and most cases expect a single line.
 */
#include "platform/linux/SessionInstanceGuard.h"
#include "support/CapturedStandardError.h"
#include "support/PrivateDBus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {
// Built from the guard's own constants, so the calls below address exactly what claim() registers.
const QString kService = QString::fromLatin1(SessionInstanceGuard::serviceName);
const QString kPath = QString::fromLatin1(SessionInstanceGuard::objectPath);
const QString kInterface = QString::fromLatin1(SessionInstanceGuard::interfaceName);
} // namespace

/// The running copy's claim, on a private bus and, without one, on a lock file.
class TestSessionInstanceGuard : public QObject {
    Q_OBJECT

private slots:
    // start() returns the bus address. An empty one means no daemon, and every later test would
    // fail for that reason alone.
    void initTestCase() { QVERIFY2(!m_bus.start().isEmpty(), "dbus-daemon did not start"); }

    // Any program on the session bus can call the name: only the one request does anything.
    void servesOnlyItsOwnRequest_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("interface");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<bool>("shown");
        QTest::newRow("the request") << kPath << kInterface << "ShowSettings" << QVariantList{} << true;
        // D-Bus lets a call leave out the interface, and the guard must still treat such a call as
        // the request.
        QTest::newRow("the request, no interface named")
            << kPath << QString() << "ShowSettings" << QVariantList{} << true;
        // Any argument makes it a different call, because ShowSettings takes none.
        QTest::newRow("with an argument") << kPath << kInterface << "ShowSettings" << QVariantList{true} << false;
        // deleteLater is a QObject slot, and exporting the object must not make it callable from
        // the bus.
        QTest::newRow("another method") << kPath << kInterface << "deleteLater" << QVariantList{} << false;
        QTest::newRow("another interface") << kPath << "org.example.Other" << "ShowSettings" << QVariantList{} << false;
        QTest::newRow("another path") << "/" << kInterface << "ShowSettings" << QVariantList{} << false;
        // A path below the guard's path is not its object, so no prefix match may accept it.
        QTest::newRow("a path below") << kPath + "/x" << kInterface << "ShowSettings" << QVariantList{} << false;
    }
    void servesOnlyItsOwnRequest()
    {
        QFETCH(QString, path);
        QFETCH(QString, interface);
        QFETCH(QString, method);
        QFETCH(QVariantList, arguments);
        QFETCH(bool, shown);
        // Two connections on one bus: one plays the running copy, the other a separate program
        // that calls it.
        BusConnection running(m_bus.address()), caller(m_bus.address());
        QTemporaryDir runtime;
        SessionInstanceGuard guard(running.connection, runtime.path());
        QSignalSpy requests(&guard, &InstanceGuard::showSettingsRequested);
        // The owner check confirms that the name belongs to the running connection's unique name,
        // and not merely that it is registered.
        QCOMPARE(guard.claim(), InstanceGuard::Claim::claimed);
        QCOMPARE(caller.connection.interface()->serviceOwner(kService).value(),
                 running.connection.baseService());

        QDBusMessage call = QDBusMessage::createMethodCall(kService, path, interface, method);
        call.setArguments(arguments);
        // Sent asynchronously so that this thread, which also serves the guard, keeps running the
        // event loop. The 5000 ms timeout bounds the wait.
        QDBusPendingCall pending = caller.connection.asyncCall(call, 5000);
        QTRY_VERIFY(pending.isFinished());
        // Rows marked shown need a plain reply, and all others an error reply. The error text is
        // printed if the expectation fails.
        QVERIFY2(pending.isError() != shown, qPrintable(pending.error().message()));
        // Lets any signal delivery still queued after the reply run before requests is counted.
        QCoreApplication::processEvents();
        QCOMPARE(requests.size(), shown ? 1 : 0);
    }

    // A running copy that is stuck (here: this thread, blocked in the later launch's call) must not
    // keep the later launch waiting; the request still reaches it once it runs again.
    void laterLaunchLeavesEvenWhenTheRunningCopyDoesNotAnswer()
    {
        BusConnection first(m_bus.address()), second(m_bus.address());
        QTemporaryDir runtime;
        SessionInstanceGuard running(first.connection, runtime.path());
        QSignalSpy requests(&running, &InstanceGuard::showSettingsRequested);
        QCOMPARE(running.claim(), InstanceGuard::Claim::claimed);

        CapturedStandardError errors;
        SessionInstanceGuard later(second.connection, runtime.path());
        QElapsedTimer clock;
        clock.start();
        // claim() blocks the very thread the running guard needs in order to answer. It can only
        // return heldElsewhere within 5000 ms by giving up on its own.
        QCOMPARE(later.claim(), InstanceGuard::Claim::heldElsewhere);
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY2(errors.text().contains("did not answer"), errors.text().constData());
        QCOMPARE(errors.text().count('\n'), 1);
        // Leaving took neither the name nor the lock file.
        QCOMPARE(second.connection.interface()->serviceOwner(kService).value(), first.connection.baseService());
        QVERIFY(!QFile::exists(runtime.filePath("Quillhaven.lock")));

        // Once the event loop runs again, the running guard serves the pending request and emits
        // showSettingsRequested once.
        QTRY_COMPARE(requests.size(), 1);
    }

    void withoutABusTheLockFileDecides()
    {
        QTemporaryDir runtime;
        // A unix socket path in the empty temporary folder, where no daemon listens, so the
        // connection never connects.
        BusConnection nowhere(QStringLiteral("unix:path=") + runtime.filePath("no-bus"));
        QVERIFY(!nowhere.connection.isConnected());
        auto running = std::make_unique<SessionInstanceGuard>(nowhere.connection, runtime.path());
        QCOMPARE(running->claim(), InstanceGuard::Claim::claimed);
        QVERIFY(QFile::exists(runtime.filePath("Quillhaven.lock")));
        // Masking with 0x0077 keeps Qt's group and other permission flags, and none of them may be
        // set.
        QCOMPARE(QFile::permissions(runtime.filePath("Quillhaven.lock")) & 0x0077, QFileDevice::Permissions());
        {
            CapturedStandardError errors;
            SessionInstanceGuard later(nowhere.connection, runtime.path());
            QCOMPARE(later.claim(), InstanceGuard::Claim::heldElsewhere);
            // The second guard finds the lock taken and writes one line saying a copy is already
            // running.
            QVERIFY2(errors.text().contains("already running"), errors.text().constData());
            QCOMPARE(errors.text().count('\n'), 1);
        }
        // The file stays behind; the lock goes with the holder.
        running.reset();
        // With the holder destroyed, the leftover file no longer blocks, and next claims the lock
        // anew.
        SessionInstanceGuard next(nowhere.connection, runtime.path());
        QCOMPARE(next.claim(), InstanceGuard::Claim::claimed);
    }

    // Better a second copy than a program that never starts; nothing planted at the path is
    // followed or waited on.
    void unusableLockFileLetsTheProgramRun_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::newRow("no runtime folder") << "missing folder";
        QTest::newRow("a folder at the path") << "folder";
        QTest::newRow("a link at the path") << "link";
        QTest::newRow("a FIFO at the path") << "fifo";
    }
    void unusableLockFileLetsTheProgramRun()
    {
        QFETCH(QString, planted);
        QTemporaryDir base;
        QString runtime = base.filePath("runtime");
        QVERIFY(QDir().mkpath(runtime));
        const QString lockPath = runtime + "/Quillhaven.lock";
        const QString target = base.filePath("target");
        // The missing-folder row points the guard at a folder that was never made. The other rows
        // plant something at the lock path.
        if (planted == "missing folder")
            runtime = base.filePath("absent");
        else if (planted == "folder")
            QVERIFY(QDir().mkpath(lockPath));
        else if (planted == "link")
            QVERIFY(QFile::link(target, lockPath));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(lockPath).constData(), 0600), 0);

        BusConnection nowhere(QStringLiteral("unix:path=") + base.filePath("no-bus"));
        CapturedStandardError errors;
        SessionInstanceGuard guard(nowhere.connection, runtime);
        // Every row still ends claimed, with the lock file reported unusable. An absent target
        // shows a link was not followed.
        QCOMPARE(guard.claim(), InstanceGuard::Claim::claimed);
        QVERIFY2(errors.text().contains("cannot use the lock file"), errors.text().constData());
        QVERIFY(!QFile::exists(target));
    }

    // Beside the settings it is the other way round: a copy that cannot tell whether another
    // session's copy writes them leaves them alone, and says why.
    void unusableSettingsLockRefusesTheClaim_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("why");
        QTest::newRow("a folder at the path") << "folder" << "it is a folder";
        QTest::newRow("a link at the path") << "link" << "it is a symbolic link";
        QTest::newRow("a FIFO at the path") << "fifo" << "it is a FIFO";
    }
    void unusableSettingsLockRefusesTheClaim()
    {
        QFETCH(QString, planted);
        QFETCH(QString, why);
        QTemporaryDir base;
        const QString lockPath = base.filePath("config/defaults.json.lock");
        const QString target = base.filePath("target");
        QVERIFY(QDir().mkpath(base.filePath("config")));
        if (planted == "folder")
            QVERIFY(QDir().mkpath(lockPath));
        else if (planted == "link")
            QVERIFY(QFile::link(target, lockPath));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(lockPath).constData(), 0600), 0);

        BusConnection running(m_bus.address());
        CapturedStandardError errors;
        // The bus is reachable here, so the refusal comes from the settings lock alone, passed as
        // the third argument.
        SessionInstanceGuard guard(running.connection, base.path(), lockPath);
        QCOMPARE(guard.claim(), InstanceGuard::Claim::refused);
        // The single line names why the path is unusable and says the copy leaves without writing
        // the settings.
        QVERIFY2(errors.text().contains(why.toUtf8()) && errors.text().contains("leaving without writing"),
                 errors.text().constData());
        QCOMPARE(errors.text().count('\n'), 1);
        QVERIFY(!QFile::exists(target));
    }

private:
    PrivateDBus m_bus;
};

QTEST_GUILESS_MAIN(TestSessionInstanceGuard)
#include "tst_sessioninstanceguard.moc"
