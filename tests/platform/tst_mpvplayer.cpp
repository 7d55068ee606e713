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

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

const QString mprisPlugin = QStringLiteral("/usr/lib/mpv-mpris/mpris.so");

/// One more mpv, playing `file` on the test's bus, ended with the test.
struct SecondMpv {
    ~SecondMpv()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(5000);
    }
    QProcess process;
};

} // namespace

class MpvPlayerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void pollCommandsAndSeekReachMpv();
    void theCardStaysWithThePlayerTheUserLastSaw();

private:
    /// Starts mpv on the test's bus playing `files`; its bus name, empty when it never appeared.
    QString startMpv(QProcess& process, const QStringList& files);
    QVariant property(const QString& busName, const QString& name);
    void callPlayer(const QString& busName, const QString& method);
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

    QDBusConnection connection = QDBusConnection::connectToBus(m_bus.address(), m_connectionName);
    QVERIFY(connection.isConnected());
    m_playerName = startMpv(m_mpv, {m_dir.filePath("first.wav"), m_dir.filePath("second.wav")});
    QVERIFY(!m_playerName.isEmpty());
    m_host = std::make_unique<MprisScriptHost>(connection, QString());
    m_queue = std::make_unique<ScriptQueue>(*m_host);
}

QString MpvPlayerTest::startMpv(QProcess& process, const QStringList& files)
{
    QDBusConnection connection(m_connectionName);
    const QStringList before = connection.interface()->registeredServiceNames().value();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    environment.insert(QStringLiteral("HOME"), m_dir.path());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStandardPaths::findExecutable(QStringLiteral("mpv")),
                  QStringList{"--no-config", "--script=" + mprisPlugin, "--ao=null", "--vo=null", "--no-terminal",
                              "--keep-open=yes"} +
                      files);
    if (!process.waitForStarted())
        return {};
    QString name;
    (void)QTest::qWaitFor(
        [&] {
            for (const QString& candidate : connection.interface()->registeredServiceNames().value())
                if (candidate.startsWith(MprisNames::mprisPrefix + "mpv") && !before.contains(candidate))
                    name = candidate;
            return !name.isEmpty();
        },
        15000);
    return name;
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

QVariant MpvPlayerTest::property(const QString& name) { return property(m_playerName, name); }

QVariant MpvPlayerTest::property(const QString& busName, const QString& name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(busName, MprisNames::mprisPath,
                                                      MprisNames::propertiesInterface, "Get");
    get << MprisNames::playerInterface << name;
    const QDBusMessage reply = QDBusConnection(m_connectionName).call(get, QDBus::Block, 2000);
    return plainDBusValue(reply.arguments().value(0));
}

void MpvPlayerTest::callPlayer(const QString& busName, const QString& method)
{
    const QDBusMessage call =
        QDBusMessage::createMethodCall(busName, MprisNames::mprisPath, MprisNames::playerInterface, method);
    QDBusConnection(m_connectionName).call(call, QDBus::Block, 2000);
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

void MpvPlayerTest::theCardStaysWithThePlayerTheUserLastSaw()
{
    // Two players that are not Spotify, as two mpv windows are. `other` is the one the names put
    // first, so a tie decided by name alone would go to it.
    SecondMpv second;
    QFile out(m_dir.filePath("third.wav"));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(TaggedWav::make(30, "Third Title", "Third Artist"));
    out.close();
    const QString secondName = startMpv(second.process, {out.fileName()});
    QVERIFY(!secondName.isEmpty());
    const QString other = std::min(m_playerName, secondName);
    const QString shown = std::max(m_playerName, secondName);
    // The program starts afresh: it has seen no player yet.
    m_queue.reset();
    m_host = std::make_unique<MprisScriptHost>(QDBusConnection(m_connectionName), QString());
    m_queue = std::make_unique<ScriptQueue>(*m_host);
    callPlayer(m_playerName, "Play");
    QTRY_COMPARE_WITH_TIMEOUT(property(m_playerName, "PlaybackStatus").toString(), QString("Playing"), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(property(secondName, "PlaybackStatus").toString(), QString("Playing"), 5000);

    // The user pauses the other player in its own window: the card shows the one still playing.
    callPlayer(other, "Pause");
    QTRY_COMPARE_WITH_TIMEOUT(property(other, "PlaybackStatus").toString(), QString("Paused"), 5000);
    // mpv names the track after its file until it has read the tags.
    QString shownTitle;
    QTRY_VERIFY_WITH_TIMEOUT((shownTitle = pollFields().value(1)).endsWith(" Title"), 5000);

    // Pause from the card: both are paused now, and the card stays on the player it paused...
    run(PlayerScripts::command(PlayerScripts::playPauseWord));
    QTRY_COMPARE_WITH_TIMEOUT(property(shown, "PlaybackStatus").toString(), QString("Paused"), 5000);
    QCOMPARE(pollFields().value(1), shownTitle);
    // ...so play resumes that one.
    run(PlayerScripts::command(PlayerScripts::playPauseWord));
    QTRY_COMPARE_WITH_TIMEOUT(property(shown, "PlaybackStatus").toString(), QString("Playing"), 5000);
    QCOMPARE(property(other, "PlaybackStatus").toString(), QString("Paused"));

    // Both playing: two presses pause and resume the shown one; the other plays on.
    callPlayer(other, "Play");
    QTRY_COMPARE_WITH_TIMEOUT(property(other, "PlaybackStatus").toString(), QString("Playing"), 5000);
    QCOMPARE(pollFields().value(1), shownTitle);
    run(PlayerScripts::command(PlayerScripts::playPauseWord));
    QTRY_COMPARE_WITH_TIMEOUT(property(shown, "PlaybackStatus").toString(), QString("Paused"), 5000);
    QCOMPARE(pollFields().value(1), shownTitle);
    run(PlayerScripts::command(PlayerScripts::playPauseWord));
    QTRY_COMPARE_WITH_TIMEOUT(property(shown, "PlaybackStatus").toString(), QString("Playing"), 5000);
    QCOMPARE(property(other, "PlaybackStatus").toString(), QString("Playing"));

    // Once the shown player stops (mpv then leaves the bus), the ranking picks the other, and the
    // card follows it.
    callPlayer(shown, "Stop");
    QTRY_VERIFY_WITH_TIMEOUT(property(shown, "PlaybackStatus").toString() != QString("Playing"), 5000);
    const QString otherTitle = pollFields().value(1);
    QVERIFY(otherTitle != shownTitle && !otherTitle.isEmpty());
    run(PlayerScripts::command(PlayerScripts::playPauseWord));
    QTRY_COMPARE_WITH_TIMEOUT(property(other, "PlaybackStatus").toString(), QString("Paused"), 5000);
    QCOMPARE(pollFields().value(1), otherTitle);
}

QTEST_GUILESS_MAIN(MpvPlayerTest)
#include "tst_mpvplayer.moc"
