// The whole program while a clipboard owner that never answers holds the clipboard: it must
// still act on a termination signal at once.

#include "core/JsonFileUserDefaults.h"
#include "support/PrivateDBus.h"
#include "support/PrivateXServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

class TestQuillhavenSilentClipboard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        QVERIFY(!m_bus.start().isEmpty());
    }

    void terminationIsNotHeldUpByASilentClipboardOwner()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString config = home.filePath(".config"), runtime = home.filePath("runtime");
        QVERIFY(QDir().mkpath(config + "/Quillhaven") && QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        JsonFileUserDefaults(config + "/Quillhaven/defaults.json").setBool("hasOnboarded", true);

        QProcess app;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.path());
        environment.insert("XDG_CONFIG_HOME", config);
        environment.insert("XDG_DATA_HOME", home.filePath(".local/share"));
        environment.insert("XDG_RUNTIME_DIR", runtime);
        environment.insert("DBUS_SESSION_BUS_ADDRESS", m_bus.address());
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("QT_LOGGING_RULES", "quillhaven.panel.info=true");
        app.setProcessEnvironment(environment);
        app.start(QStringLiteral(QUILLHAVEN_BINARY), {});
        QVERIFY(app.waitForStarted());
        QByteArray errors;
        QTRY_VERIFY_WITH_TIMEOUT((errors += app.readAllStandardError()).contains("first frame painted"), 30000);

        // The owner takes the clipboard after the start, so the program reads it, and is asked.
        QProcess owner;
        owner.start(QStringLiteral(SILENT_OWNER_PATH), {});
        QVERIFY(owner.waitForStarted());
        QByteArray asked;
        QTRY_VERIFY_WITH_TIMEOUT((asked += owner.readAllStandardOutput()).contains("request TARGETS"), 10000);

        QElapsedTimer sinceSignal;
        sinceSignal.start();
        ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
        QVERIFY(app.waitForFinished(30000));
        const qint64 exitMs = sinceSignal.elapsed();
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        // The owner is still silent: the read it was asked for is cut short, never waited out.
        QVERIFY2(exitMs < 1000, qPrintable(QStringLiteral("exit took %1 ms").arg(exitMs)));
        owner.kill();
        owner.waitForFinished();
    }

private:
    PrivateXServer m_server;
    PrivateDBus m_bus;
};

QTEST_GUILESS_MAIN(TestQuillhavenSilentClipboard)
#include "tst_quillhaven_silent_clipboard.moc"
