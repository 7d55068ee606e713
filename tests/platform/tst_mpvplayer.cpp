// The script host against a real MPRIS player nobody here wrote: mpv with its MPRIS plugin,
// playing generated audio files with title and artist tags, on a bus of this test's own.

#include "platform/PlayerScripts.h"
#include "platform/ScriptQueue.h"
#include "platform/linux/DBusValue.h"
#include "platform/linux/MprisNames.h"
#include "platform/linux/MprisScriptHost.h"
#include "support/PrivateDBus.h"
#include "support/TaggedWav.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

const QString mprisPlugin = QStringLiteral("/usr/lib/mpv-mpris/mpris.so");

} // namespace

class MpvPlayerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void pollCommandsAndSeekReachMpv();

private:
    QString run(const QString& source);
    QVariant property(const QString& name);
    QStringList pollFields();

    PrivateDBus m_bus;
    QTemporaryDir m_dir;
    QProcess m_mpv;
    QString m_connectionName = QStringLiteral("mpv-test-host");
    std::unique_ptr<MprisScriptHost> m_host;
    std::unique_ptr<ScriptQueue> m_queue;
    QString m_playerName;
};

void MpvPlayerTest::initTestCase()
{
    const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
    if (mpv.isEmpty() || !QFile::exists(mprisPlugin))
        QSKIP("mpv or its MPRIS plugin (packages mpv, mpv-mpris) is not installed");
    QVERIFY(!m_bus.start().isEmpty());

    for (const auto& [file, title, artist] : {std::tuple{"first.wav", "First Title", "First Artist"},
                                              std::tuple{"second.wav", "Second Title", "Second Artist"}}) {
        QFile out(m_dir.filePath(QString::fromLatin1(file)));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(TaggedWav::make(30, title, artist));
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    environment.insert(QStringLiteral("HOME"), m_dir.path());
    m_mpv.setProcessEnvironment(environment);
    m_mpv.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_mpv.start(mpv, {"--no-config", "--script=" + mprisPlugin, "--ao=null", "--vo=null", "--no-terminal",
                      "--keep-open=yes", m_dir.filePath("first.wav"), m_dir.filePath("second.wav")});
    QVERIFY(m_mpv.waitForStarted());

    QDBusConnection connection = QDBusConnection::connectToBus(m_bus.address(), m_connectionName);
    QVERIFY(connection.isConnected());
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QStringList names = connection.interface()->registeredServiceNames().value();
            for (const QString& name : names)
                if (name.startsWith(MprisNames::mprisPrefix + "mpv"))
                    m_playerName = name;
            return !m_playerName.isEmpty();
        }(),
        15000);
    m_host = std::make_unique<MprisScriptHost>(connection, QString());
    m_queue = std::make_unique<ScriptQueue>(*m_host);
}

void MpvPlayerTest::cleanupTestCase()
{
    m_queue.reset();
    m_host.reset();
    QDBusConnection::disconnectFromBus(m_connectionName);
    if (m_mpv.state() != QProcess::NotRunning) {
        m_mpv.terminate();
        if (!m_mpv.waitForFinished(5000))
            m_mpv.kill();
        m_mpv.waitForFinished(5000);
    }
}

QString MpvPlayerTest::run(const QString& source)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto output = std::make_shared<std::optional<QString>>();
    m_queue->submit(source, [done, output](std::optional<QString> result) {
        *output = std::move(result);
        *done = true;
    });
    if (!QTest::qWaitFor([&] { return done->load(); }, 10000))
        return QStringLiteral("<timed out>");
    return output->value_or(QStringLiteral("<failed>"));
}

QVariant MpvPlayerTest::property(const QString& name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(m_playerName, MprisNames::mprisPath,
                                                      MprisNames::propertiesInterface, "Get");
    get << MprisNames::playerInterface << name;
    const QDBusMessage reply = QDBusConnection(m_connectionName).call(get, QDBus::Block, 2000);
    return plainDBusValue(reply.arguments().value(0));
}

QStringList MpvPlayerTest::pollFields() { return run(PlayerScripts::poll()).split('\n'); }

void MpvPlayerTest::pollCommandsAndSeekReachMpv()
{
    QTRY_COMPARE_WITH_TIMEOUT(pollFields().value(1), QString("First Title"), 10000);
    QStringList fields = pollFields();
    QCOMPARE(fields.size(), 7);
    QCOMPARE(fields[0], QString("Music"));
    QCOMPARE(fields[2], QString("First Artist"));
    QCOMPARE(fields[3], QString());
    QCOMPARE(fields[4], QString("playing"));
    QCOMPARE(fields[5], QString("30"));
    QVERIFY2(fields[6].toInt() >= 0 && fields[6].toInt() < 30, qPrintable(fields[6]));

    run(PlayerScripts::command(PlayerScripts::playPauseWord));
    QTRY_COMPARE_WITH_TIMEOUT(property("PlaybackStatus").toString(), QString("Paused"), 5000);
    QCOMPARE(pollFields().value(4), QString("paused"));

    run(PlayerScripts::seek(12));
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(property("Position").toLongLong() - 12'000'000) < 600'000, 5000);
    QCOMPARE(pollFields().value(6), QString("12"));

    // Spotify-first reaches mpv too when no Spotify runs.
    run(PlayerScripts::command(PlayerScripts::nextTrackWord, PlayerScripts::Order::spotifyFirst));
    QTRY_COMPARE_WITH_TIMEOUT(pollFields().value(1), QString("Second Title"), 5000);
    QCOMPARE(pollFields().value(2), QString("Second Artist"));
}

QTEST_GUILESS_MAIN(MpvPlayerTest)
#include "tst_mpvplayer.moc"
