#include "core/JsonFileUserDefaults.h"
#include "support/PrivateXServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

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
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString config = home.filePath(".config"), data = home.filePath(".local/share"),
                      runtime = home.filePath("runtime");
        QVERIFY(QDir().mkpath(config + "/Quillhaven") && QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        {
            JsonFileUserDefaults defaults(config + "/Quillhaven/defaults.json");
            defaults.setBool("hasOnboarded", true);
            defaults.setBool("fileTrayPersist", false);
        }
        const QString tray = data + "/Quillhaven/FileTray";
        QVERIFY(QDir().mkpath(tray + "/folder"));
        for (const QString& name : {QStringLiteral("a.txt"), QStringLiteral("folder/b.txt")}) {
            QFile file(tray + "/" + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("stashed");
        }

        QProcess app;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.path());
        environment.insert("XDG_CONFIG_HOME", config);
        environment.insert("XDG_DATA_HOME", data);
        environment.insert("XDG_RUNTIME_DIR", runtime);
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("QT_LOGGING_RULES", "quillhaven.panel.info=true");
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::SeparateChannels);
        app.start(QStringLiteral(QUILLHAVEN_BINARY), {});
        QVERIFY(app.waitForStarted());

        // Up and running once the panel has painted.
        QByteArray errors;
        QTRY_VERIFY_WITH_TIMEOUT((errors += app.readAllStandardError()).contains("first frame painted"), 30000);

        ::kill(static_cast<pid_t>(app.processId()), signalNumber);
        QVERIFY(app.waitForFinished(30000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        QVERIFY2(QDir(tray).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), qPrintable(errors));
    }

private:
    PrivateXServer m_server;
};

QTEST_GUILESS_MAIN(TestQuillhavenProcess)
#include "tst_quillhaven_process.moc"
