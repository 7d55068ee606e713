#include "core/JsonFileUserDefaults.h"
#include "support/PrivateDBus.h"
#include "support/PrivateXServer.h"
#include "support/ProgramSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

/// The session of these tests: the tray is not kept between runs of the program.
struct Session : ProgramSession {
    explicit Session(const QString& busAddress) : ProgramSession(busAddress)
    {
        JsonFileUserDefaults(defaultsPath()).setBool("fileTrayPersist", false);
    }
};

/// Waits until the program is up: its panel has painted. What it wrote to standard error is kept.
bool waitUntilRunning(QProcess& app, QByteArray& errors)
{
    if (!app.waitForStarted())
        return false;
    QElapsedTimer clock;
    clock.start();
    while (!(errors += app.readAllStandardError()).contains("first frame painted")) {
        if (app.state() != QProcess::Running || clock.hasExpired(30000))
            return false;
        app.waitForReadyRead(100);
    }
    return true;
}

/// Whether a window titled exactly `title` is on the (private) screen.
bool windowShown(const QString& title)
{
    QProcess search;
    search.start("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"});
    return search.waitForFinished(10000) && search.exitCode() == 0 && !search.readAllStandardOutput().isEmpty();
}

bool stop(QProcess& app, int signalNumber)
{
    ::kill(static_cast<pid_t>(app.processId()), signalNumber);
    return app.waitForFinished(30000);
}

/// Puts a file and a folder with a file in it into the tray folder `tray`, as drops leave them.
bool stashFilesIn(const QString& tray)
{
    if (!QDir().mkpath(tray + "/folder"))
        return false;
    for (const QString& name : {QStringLiteral("a.txt"), QStringLiteral("folder/b.txt")}) {
        QFile file(tray + "/" + name);
        if (!file.open(QIODevice::WriteOnly) || file.write("stashed") != 7)
            return false;
    }
    return true;
}

/// The settings folder on a tmpfs of its own (root only), holding `settings` and mounted
/// read-only, as on a read-only home. Unmounted when it goes.
class ReadOnlyFolder {
public:
    ReadOnlyFolder(const QString& path, const QByteArray& settings) : m_path(QFile::encodeName(path))
    {
        if (::mount("tmpfs", m_path.constData(), "tmpfs", 0, "size=1m") != 0)
            return;
        m_mounted = true;
        QFile file(path + "/defaults.json");
        if (file.open(QIODevice::WriteOnly))
            file.write(settings);
        file.close();
        m_mounted = ::mount(nullptr, m_path.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    ~ReadOnlyFolder() { ::umount2(m_path.constData(), MNT_DETACH); }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool isMounted() const { return m_mounted; }

private:
    QByteArray m_path;
    bool m_mounted = false;
};

} // namespace

/// The program itself, started as a user's session would start it and told to stop by a signal.
class TestQuillhavenProcess : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_server.start()); }

    void signalQuitsCleanlyAndRunsTheTerminationSteps_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM (logout, kill)") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void signalQuitsCleanlyAndRunsTheTerminationSteps()
    {
        QFETCH(int, signalNumber);
        PrivateDBus bus;
        QVERIFY(!bus.start().isEmpty());
        Session session(bus.address());
        QVERIFY(session.home.isValid());
        const QString tray = session.dataHome() + "/Quillhaven/FileTray";
        QVERIFY(stashFilesIn(tray));

        QProcess app;
        session.start(app);
        QByteArray errors;
        QVERIFY2(waitUntilRunning(app, errors), errors.constData());

        QVERIFY(stop(app, signalNumber));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        QVERIFY2(QDir(tray).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), qPrintable(errors));
    }

    // The end of a desktop session without a signal: the X server goes away under the program,
    // which then cannot go on (Qt leaves at once), but still deletes the tray's files.
    void xServerGoingAwayRunsTheTrayCleanUp()
    {
        PrivateDBus bus;
        QVERIFY(!bus.start().isEmpty());
        const QByteArray testDisplay = qgetenv("DISPLAY");
        PrivateXServer doomed;
        const bool started = doomed.start();
        std::optional<Session> session;
        if (started)
            session.emplace(bus.address()); // runs on the doomed server's display
        qputenv("DISPLAY", testDisplay);
        QVERIFY(started && session->home.isValid());
        const QString tray = session->dataHome() + "/Quillhaven/FileTray";
        QVERIFY(stashFilesIn(tray));

        QProcess app;
        session->start(app);
        QByteArray errors;
        QVERIFY2(waitUntilRunning(app, errors), errors.constData());

        doomed.stop();
        QVERIFY(app.waitForFinished(30000));
        errors += app.readAllStandardError();
        QVERIFY2(errors.contains("X11 connection broke"), errors.constData());
        QVERIFY2(QDir(tray).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), errors.constData());
    }

    // A later launch leaves at once and, where the running copy can be reached, has it show its
    // settings window; a running copy that crashed blocks no later start.
    void laterLaunchHandsOverToTheRunningCopy_data()
    {
        QTest::addColumn<bool>("sessionBus");
        QTest::newRow("session bus") << true;
        QTest::newRow("no session bus: lock file") << false;
    }
    void laterLaunchHandsOverToTheRunningCopy()
    {
        QFETCH(bool, sessionBus);
        PrivateDBus bus;
        QTemporaryDir nowhere;
        const QString address = sessionBus ? bus.start() : QStringLiteral("unix:path=") + nowhere.filePath("no-bus");
        QVERIFY(!address.isEmpty());
        Session session(address);

        QProcess first;
        session.start(first);
        QByteArray firstErrors;
        QVERIFY2(waitUntilRunning(first, firstErrors), firstErrors.constData());
        QVERIFY(!windowShown("Nimbrel Settings"));

        QProcess second;
        QElapsedTimer clock;
        clock.start();
        session.start(second);
        QVERIFY(second.waitForFinished(30000));
        const qint64 took = clock.elapsed();
        const QByteArray secondErrors = second.readAllStandardError();
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(secondErrors.contains("already running") && secondErrors.count('\n') == 1, secondErrors.constData());
        // A launch that waited on the running copy would sit out the bus's 25 s call timeout; its
        // own start-up, sanitized and beside the other tests, can alone take over a second.
        QVERIFY2(took < 10000, qPrintable(QString::number(took) + " ms"));
        QCOMPARE(first.state(), QProcess::Running);
        if (sessionBus)
            QTRY_VERIFY_WITH_TIMEOUT(windowShown("Nimbrel Settings"), 10000);

        QVERIFY(stop(first, SIGKILL));
        QProcess next;
        session.start(next);
        QByteArray nextErrors;
        QVERIFY2(waitUntilRunning(next, nextErrors), nextErrors.constData());

        // It holds the claim again, not merely running beside nobody.
        QProcess another;
        session.start(another);
        QVERIFY(another.waitForFinished(30000));
        QCOMPARE(another.exitCode(), 0);
        QVERIFY(another.readAllStandardError().contains("already running"));
        QCOMPARE(next.state(), QProcess::Running);

        QVERIFY(stop(next, SIGTERM));
        QCOMPARE(next.exitCode(), 0);
    }

    // Two logins of one user: copies on two session buses over one home. Each would rewrite the
    // whole settings file from its own memory, so the later one leaves, saying why; a copy that
    // was killed holds nothing back.
    void aCopyInAnotherSessionOverTheSameSettingsLeaves()
    {
        PrivateDBus firstBus;
        PrivateDBus secondBus;
        QVERIFY(!firstBus.start().isEmpty());
        QVERIFY(!secondBus.start().isEmpty());
        Session session(firstBus.address());
        Session otherLogin(secondBus.address());
        otherLogin.environment = session.environment;
        otherLogin.environment.insert("DBUS_SESSION_BUS_ADDRESS", secondBus.address());

        QProcess first;
        session.start(first);
        QByteArray firstErrors;
        QVERIFY2(waitUntilRunning(first, firstErrors), firstErrors.constData());
        QFile settingsFile(session.defaultsPath());
        QVERIFY(settingsFile.open(QIODevice::ReadOnly));
        const QByteArray settings = settingsFile.readAll();
        settingsFile.close();

        QProcess second;
        otherLogin.start(second);
        QVERIFY(second.waitForFinished(30000));
        const QByteArray secondErrors = second.readAllStandardError();
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(secondErrors.contains("another session") && secondErrors.count('\n') == 1, secondErrors.constData());
        QCOMPARE(first.state(), QProcess::Running);
        QVERIFY(settingsFile.open(QIODevice::ReadOnly));
        QCOMPARE(settingsFile.readAll(), settings);
        settingsFile.close();

        QVERIFY(stop(first, SIGKILL));
        QProcess next;
        otherLogin.start(next);
        QByteArray nextErrors;
        QVERIFY2(waitUntilRunning(next, nextErrors), nextErrors.constData());
        QVERIFY(stop(next, SIGTERM));
        QCOMPARE(next.exitCode(), 0);
    }

    // Something in the way of the lock beside the settings: no copy can tell whether another
    // session's copy writes them, so each leaves, saying why, and neither writes the folder.
    void anUnusableSettingsLockKeepsEveryCopyOffTheSettings_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::newRow("a folder at the lock's path") << "folder";
        QTest::newRow("a link at the lock's path") << "link";
        QTest::newRow("a FIFO at the lock's path") << "fifo";
        QTest::newRow("a read-only settings folder") << "read-only";
    }
    void anUnusableSettingsLockKeepsEveryCopyOffTheSettings()
    {
        QFETCH(QString, planted);
        PrivateDBus firstBus;
        PrivateDBus secondBus;
        QVERIFY(!firstBus.start().isEmpty());
        QVERIFY(!secondBus.start().isEmpty());
        Session session(firstBus.address());
        Session otherLogin(secondBus.address());
        otherLogin.environment = session.environment;
        otherLogin.environment.insert("DBUS_SESSION_BUS_ADDRESS", secondBus.address());

        const QString folder = QFileInfo(session.defaultsPath()).absolutePath();
        const QString lockPath = session.defaultsPath() + ".lock";
        const QString target = session.home.filePath("target");
        QFile settingsFile(session.defaultsPath());
        QVERIFY(settingsFile.open(QIODevice::ReadOnly));
        const QByteArray settings = settingsFile.readAll();
        settingsFile.close();
        std::optional<ReadOnlyFolder> readOnly;
        if (planted == "folder") {
            QVERIFY(QDir().mkpath(lockPath));
        } else if (planted == "link") {
            QVERIFY(QFile::link(target, lockPath));
        } else if (planted == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(lockPath).constData(), 0600), 0);
        } else {
            readOnly.emplace(folder, settings);
            if (!readOnly->isMounted())
                QSKIP("mounting a read-only tmpfs needs root");
        }
        const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

        QProcess first;
        QProcess second;
        session.start(first);
        otherLogin.start(second);
        for (QProcess* copy : {&first, &second}) {
            QVERIFY(copy->waitForFinished(30000));
            const QByteArray errors = copy->readAllStandardError();
            QCOMPARE(copy->exitStatus(), QProcess::NormalExit);
            QCOMPARE(copy->exitCode(), 0);
            QVERIFY2(errors.contains("cannot use the lock file") && errors.contains("leaving without writing")
                         && errors.count('\n') == 1,
                     errors.constData());
        }
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
        QVERIFY(settingsFile.open(QIODevice::ReadOnly));
        QCOMPARE(settingsFile.readAll(), settings);
        QVERIFY(!QFile::exists(target));
    }

    // A FIFO where the settings file belongs, which nobody writes to: the program starts with its
    // defaults instead of waiting on it for good, and leaves it as it is.
    void aSettingsPathThatIsAFifoDoesNotHoldTheStart()
    {
        PrivateDBus bus;
        QVERIFY(!bus.start().isEmpty());
        Session session(bus.address());
        QVERIFY(QFile::remove(session.defaultsPath()));
        QCOMPARE(::mkfifo(QFile::encodeName(session.defaultsPath()).constData(), 0600), 0);

        QProcess app;
        session.start(app);
        QByteArray errors;
        QVERIFY2(waitUntilRunning(app, errors), errors.constData());
        QVERIFY2(errors.contains("is no regular file"), errors.constData());
        QVERIFY(stop(app, SIGTERM));
        QCOMPARE(app.exitCode(), 0);
        const QFileInfo info(session.defaultsPath());
        QVERIFY(info.exists() && !info.isFile());
    }

private:
    PrivateXServer m_server;
};

QTEST_GUILESS_MAIN(TestQuillhavenProcess)
#include "tst_quillhaven_process.moc"
