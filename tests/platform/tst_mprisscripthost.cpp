#include "platform/PlayerScripts.h"
#include "platform/ScriptQueue.h"
#include "platform/linux/MprisNames.h"
#include "platform/linux/MprisScriptHost.h"
#include "support/EncodedImage.h"
#include "support/FakeMprisPlayer.h"
#include "support/PrivateDBus.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <atomic>
#include <memory>

namespace {

const QString failed = QStringLiteral("<failed>");

/// The players a case puts on the bus: empty = absent, else a status or "hung".
struct Players {
    QString spotify;
    QString music;
    QString other;
};

/// A script host on its own connection, driven through the real script queue so every call
/// happens off the main thread while the main thread serves the fake players.
struct Host {
    Host(const QString& artworkPath = {}) : host(bus.connection, artworkPath, 300), queue(host) {}
    ~Host() { queue.waitForIdle(10000); }

    /// The script's output, or "<failed>" when it gave nothing.
    QString run(const QString& source)
    {
        auto done = std::make_shared<std::atomic<bool>>(false);
        auto output = std::make_shared<std::optional<QString>>();
        queue.submit(source, [done, output](std::optional<QString> result) {
            *output = std::move(result);
            *done = true;
        });
        if (!QTest::qWaitFor([&] { return done->load(); }, 10000))
            return QStringLiteral("<timed out>");
        return output->value_or(failed);
    }

    BusConnection bus{testBusAddress()};
    MprisScriptHost host;
    ScriptQueue queue;
};

} // namespace

Q_DECLARE_METATYPE(Players)

class MprisScriptHostTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void poll_data();
    void poll();
    void pollFieldsFromAnOddPlayer();
    void commands_data();
    void commands();
    void seekAddressesTheTrack_data();
    void seekAddressesTheTrack();
    void foreignTextsAreRefused_data();
    void foreignTextsAreRefused();
    void musicArtworkCopiesTheLocalPicture();
    void musicArtworkNeverFollowsAPlantedLink();
    void spotifyArtworkAnswersTheAddress();
    void noCallAsksTheBusToStartAPlayer();

private:
    FakeMprisPlayer& add(const QString& suffix, const QString& status, const QString& title);
    void setUp(const Players& players);

    PrivateDBus m_bus;
    std::vector<std::unique_ptr<FakeMprisPlayer>> m_players;
};

void MprisScriptHostTest::initTestCase()
{
    // A bus of this test's own: players of tests running alongside are not ours to see.
    QVERIFY(!m_bus.start().isEmpty());
    testBusAddress() = m_bus.address();
}

void MprisScriptHostTest::cleanup()
{
    for (auto& player : m_players)
        player->releaseName();
    m_players.clear();
}

FakeMprisPlayer& MprisScriptHostTest::add(const QString& suffix, const QString& status, const QString& title)
{
    auto player = std::make_unique<FakeMprisPlayer>(suffix, m_bus.address());
    if (status == QLatin1String("hung")) {
        player->setHung(true);
    } else {
        player->setStatus(status);
    }
    player->setTrack(title, {title + " Artist", "Guest"}, title + " Album", 215'400'000);
    player->setPositionMicros(42'500'000);
    if (!player->claimName())
        qWarning("could not claim %s", qPrintable(player->busName()));
    m_players.push_back(std::move(player));
    return *m_players.back();
}

void MprisScriptHostTest::setUp(const Players& players)
{
    if (!players.spotify.isEmpty())
        add("spotify", players.spotify, "Sp");
    if (!players.music.isEmpty())
        add("fakemusic", players.music, "Mu");
    if (!players.other.isEmpty())
        add("another", players.other, "An");
}

// ---- Poll ------------------------------------------------------------------------------------

void MprisScriptHostTest::poll_data()
{
    QTest::addColumn<Players>("players");
    QTest::addColumn<QString>("expected");

    auto fields = [](const QString& app, const QString& t, const QString& state) {
        return QStringList{app, t, t + " Artist, Guest", t + " Album", state, "215", "43"}.join('\n');
    };
    QTest::newRow("no players") << Players{} << "";
    QTest::newRow("Spotify playing") << Players{"Playing", "", ""} << fields("Spotify", "Sp", "playing");
    QTest::newRow("Spotify stopped") << Players{"Stopped", "", ""} << "";
    QTest::newRow("Music paused wins over Spotify") << Players{"Playing", "Paused", ""} << fields("Music", "Mu", "paused");
    QTest::newRow("stopped Music lets Spotify answer") << Players{"Playing", "Stopped", ""}
                                                        << fields("Spotify", "Sp", "playing");
    QTest::newRow("playing player is Music") << Players{"", "Paused", "Playing"} << fields("Music", "An", "playing");
    QTest::newRow("tie goes by name") << Players{"", "Playing", "Playing"} << fields("Music", "An", "playing");
    QTest::newRow("hung player is skipped") << Players{"Paused", "hung", ""} << fields("Spotify", "Sp", "paused");
    QTest::newRow("hung Spotify fails the script") << Players{"hung", "", ""} << failed;
}

void MprisScriptHostTest::poll()
{
    QFETCH(Players, players);
    setUp(players);
    Host host;
    QTEST(host.run(PlayerScripts::poll()), "expected");
}

void MprisScriptHostTest::pollFieldsFromAnOddPlayer()
{
    FakeMprisPlayer& player = add("fakemusic", "Playing", "x");
    QVariantMap metadata;
    metadata.insert("xesam:title", "Line\nbreak\rhere");
    metadata.insert("xesam:artist", "Single artist as text");
    player.setMetadata(metadata); // no length: a stream
    player.setPositionMicros(-1'500'000);
    Host host;
    QCOMPARE(host.run(PlayerScripts::poll()),
             QString("Music\nLine break here\nSingle artist as text\n\nplaying\n\n-2"));

    // A length no whole number of seconds can hold reads as no length, not as a wrapped number.
    metadata.insert("mpris:length", 1e30);
    player.setMetadata(metadata);
    QCOMPARE(host.run(PlayerScripts::poll()),
             QString("Music\nLine break here\nSingle artist as text\n\nplaying\n\n-2"));
}

// ---- Commands --------------------------------------------------------------------------------

void MprisScriptHostTest::commands_data()
{
    QTest::addColumn<Players>("players");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("spotifyFirst");
    QTest::addColumn<QString>("spotifyCalls");
    QTest::addColumn<QString>("musicCalls");

    QTest::newRow("Music first") << Players{"Playing", "Paused", ""} << "playpause" << false << "" << "PlayPause";
    // The plain order reaches a stopped Music; the caller picks Spotify-first when Spotify answered.
    QTest::newRow("stopped Music still running") << Players{"Playing", "Stopped", ""} << "next track" << false << ""
                                                 << "Next";
    QTest::newRow("Spotify first") << Players{"Playing", "Stopped", ""} << "playpause" << true << "PlayPause" << "";
    QTest::newRow("Spotify first, no Spotify") << Players{"", "Paused", ""} << "previous track" << true << ""
                                               << "Previous";
    QTest::newRow("only Spotify") << Players{"Paused", "", ""} << "previous track" << false << "Previous" << "";
}

void MprisScriptHostTest::commands()
{
    QFETCH(Players, players);
    QFETCH(QString, word);
    QFETCH(bool, spotifyFirst);
    setUp(players);
    Host host;
    const auto order = spotifyFirst ? PlayerScripts::Order::spotifyFirst : PlayerScripts::Order::musicFirst;
    QCOMPARE(host.run(PlayerScripts::command(word, order)), failed); // commands answer no text
    for (auto& player : m_players) {
        QStringList transport;
        for (const QString& call : player->calls())
            if (!call.startsWith("unanswered"))
                transport.append(call);
        if (player->busName().endsWith(".spotify"))
            QTEST(transport.join(','), "spotifyCalls");
        else
            QTEST(transport.join(','), "musicCalls");
    }
}

void MprisScriptHostTest::seekAddressesTheTrack_data()
{
    QTest::addColumn<bool>("canSeek");
    QTest::addColumn<QString>("trackId");
    QTest::addColumn<QString>("expected");
    QTest::newRow("set position") << true << "/org/fake/track/7" << "SetPosition /org/fake/track/7 90000000";
    QTest::newRow("cannot seek") << false << "/org/fake/track/7" << "Seek 47500000";
    QTest::newRow("no track id") << true << "" << "Seek 47500000";
}

void MprisScriptHostTest::seekAddressesTheTrack()
{
    QFETCH(bool, canSeek);
    QFETCH(QString, trackId);
    FakeMprisPlayer& player = add("fakemusic", "Playing", "x");
    QVariantMap metadata;
    metadata.insert("xesam:title", "x");
    if (!trackId.isEmpty())
        metadata.insert("mpris:trackid", QVariant::fromValue(QDBusObjectPath(trackId)));
    player.setMetadata(metadata);
    player.setCanSeek(canSeek);
    Host host;
    host.run(PlayerScripts::seek(90));
    QTEST(player.calls().join(','), "expected");
}

void MprisScriptHostTest::foreignTextsAreRefused_data()
{
    QTest::addColumn<QString>("source");
    const QString seek = PlayerScripts::seek(90);
    QTest::newRow("empty") << "";
    QTest::newRow("quit") << "tell application \"Music\" to quit";
    QTest::newRow("word not allowed") << PlayerScripts::command("stop");
    QTest::newRow("poll with trailing linefeed") << PlayerScripts::poll() + "\n";
    QTest::newRow("seek with appended command") << QString(seek).replace("to 90\n", "to 90 & (do shell script \"x\")\n");
    QTest::newRow("seek lines disagree") << QString(seek).replace("position to 90\nelse", "position to 91\nelse");
    QTest::newRow("seek number too long") << PlayerScripts::seek(12345678901LL);
    QTest::newRow("seek negative") << PlayerScripts::seek(-5);
    QTest::newRow("artwork to another file") << PlayerScripts::musicArtwork("/tmp/elsewhere.dat");
    QTest::newRow("shell") << "do shell script \"touch /tmp/pwned\"";
}

void MprisScriptHostTest::foreignTextsAreRefused()
{
    QFETCH(QString, source);
    FakeMprisPlayer& player = add("fakemusic", "Playing", "x");
    Host host("/nonexistent/Nimbrel.artwork.dat");
    QCOMPARE(host.run(source), failed);
    QCOMPARE(player.calls(), QStringList());
}

// ---- Artwork -----------------------------------------------------------------------------------

void MprisScriptHostTest::musicArtworkCopiesTheLocalPicture()
{
    QTemporaryDir dir;
    const QString picture = dir.filePath("cover.png");
    QFile file(picture);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(encodedImage(40, 20));
    file.close();
    const QString target = dir.filePath("private/Nimbrel.artwork.dat");
    QVERIFY(QDir().mkpath(dir.filePath("private")));

    FakeMprisPlayer& player = add("fakemusic", "Playing", "x");
    player.setTrack("x", {"y"}, "z", 1'000'000, "/t/1", QUrl::fromLocalFile(picture).toString());
    Host host(target);
    QCOMPARE(host.run(PlayerScripts::musicArtwork(target)), target);
    QFile copied(target);
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), encodedImage(40, 20));
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0600));

    // A web address is not the player's own picture: the caller searches instead.
    player.setTrack("x", {"y"}, "z", 1'000'000, "/t/1", "https://example.invalid/cover.png");
    QCOMPARE(host.run(PlayerScripts::musicArtwork(target)), QString());
    // No Music at all: the script fails rather than starting one.
    player.releaseName();
    QCOMPARE(host.run(PlayerScripts::musicArtwork(target)), failed);
}

void MprisScriptHostTest::musicArtworkNeverFollowsAPlantedLink()
{
    QTemporaryDir dir;
    const QString picture = dir.filePath("cover.png");
    QFile file(picture);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(encodedImage(40, 20));
    file.close();
    const QString victim = dir.filePath("victim.txt");
    QFile victimFile(victim);
    QVERIFY(victimFile.open(QIODevice::WriteOnly));
    victimFile.write("keep me");
    victimFile.close();
    const QString target = dir.filePath("Nimbrel.artwork.dat");
    QVERIFY(QFile::link(victim, target));

    FakeMprisPlayer& player = add("fakemusic", "Playing", "x");
    player.setTrack("x", {"y"}, "z", 1'000'000, "/t/1", QUrl::fromLocalFile(picture).toString());
    Host host(target);
    QCOMPARE(host.run(PlayerScripts::musicArtwork(target)), QString());
    QVERIFY(victimFile.open(QIODevice::ReadOnly));
    QCOMPARE(victimFile.readAll(), QByteArray("keep me"));
}

void MprisScriptHostTest::spotifyArtworkAnswersTheAddress()
{
    FakeMprisPlayer& spotify = add("spotify", "Paused", "x");
    spotify.setTrack("x", {"y"}, "z", 1'000'000, "/t/1", "https://i.scdn.example/image/abc");
    Host host;
    QCOMPARE(host.run(PlayerScripts::spotifyArtwork()), QString("https://i.scdn.example/image/abc"));
    spotify.setStatus("Stopped");
    QCOMPARE(host.run(PlayerScripts::spotifyArtwork()), QString());
    spotify.releaseName();
    QCOMPARE(host.run(PlayerScripts::spotifyArtwork()), failed);
}

void MprisScriptHostTest::noCallAsksTheBusToStartAPlayer()
{
    // A bus of our own on which both players are activatable: starting one leaves a mark.
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath("services")));
    const QString mark = dir.filePath("activated");
    for (const QString& name : {MprisNames::spotifyBusName, MprisNames::mprisPrefix + "vlc"}) {
        QFile service(dir.filePath("services/" + name + ".service"));
        QVERIFY(service.open(QIODevice::WriteOnly));
        service.write(QString("[D-BUS Service]\nName=%1\nExec=/usr/bin/touch %2\n").arg(name, mark).toUtf8());
    }
    PrivateDBus activationBus;
    const QString address = activationBus.start(dir.filePath("services"));
    QVERIFY(!address.isEmpty());
    {
        BusConnection client{address};
        QVERIFY(client.connection.isConnected());
        MprisScriptHost host(client.connection, dir.filePath("art.dat"), 1000);
        for (const QString& source :
             {PlayerScripts::poll(), PlayerScripts::command("playpause"),
              PlayerScripts::command("next track", PlayerScripts::Order::spotifyFirst), PlayerScripts::seek(3),
              PlayerScripts::spotifyArtwork(), PlayerScripts::musicArtwork(dir.filePath("art.dat"))})
            host.run(source);
        QVERIFY2(!QFile::exists(mark), "a script started a player");

        // The same call with the bus's default flag does start it: the set-up can tell.
        QDBusMessage call = QDBusMessage::createMethodCall(MprisNames::spotifyBusName, MprisNames::mprisPath,
                                                           "org.freedesktop.DBus.Peer", "Ping");
        client.connection.call(call, QDBus::Block, 2000);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(mark), 5000);
    }
}

QTEST_GUILESS_MAIN(MprisScriptHostTest)
#include "tst_mprisscripthost.moc"
