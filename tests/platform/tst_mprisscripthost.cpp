/*
 * Drives MprisScriptHost with the scripts PlayerScripts produces, against fake MPRIS players on a
 * private bus, and checks both each script's answer and the calls each player receives. Every test
 * adds its players through add(), which claims their names, and then builds a Host. The Host's
 * ScriptQueue runs the script off the main thread while the main thread serves the fake players.
 * cleanup() releases every name, so each test starts with an empty bus, and initTestCase must run
 * first because it points testBusAddress() at the bus every connection joins. The cases cover
 * player choice, command routing, seeking, refusal of altered texts, artwork written to a private
 * file, time budgets, cancellation and service activation.
 */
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
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/types.h>

#include <climits>

#include <atomic>
#include <memory>

namespace {

// Kept distinct from the empty string, which is a real answer meaning no player or no artwork.
// Scripts that answer nothing, such as commands, also come back as this.
const QString failed = QStringLiteral("<failed>");

/// The players a case puts on the bus: empty = absent, else a status or "hung".
struct Players {
    QString spotify;
    QString music;
    QString other;
};

/// A script host on its own connection, driven through the real script queue so every call
/// happens off the main thread while the main thread serves the fake players. It has the
/// program's own budget: a shorter one lets a healthy player's answers run late on a busy machine.
struct Host {
    // Members start in declaration order: the bus connection exists before the host uses it, and
    // the host exists before the queue that runs it.
    explicit Host(const QString& artworkPath = {})
        : host(bus.connection, artworkPath, MprisScriptHost::defaultBudgetMs), queue(host)
    {
    }
    // Lets a script still in flight finish before the queue, host and connection are destroyed, in
    // that order.
    ~Host() { queue.waitForIdle(10000); }

    /// The script's output, or "<failed>" when it gave nothing.
    QString run(const QString& source)
    {
        // Shared with the callback so that, if the wait below gives up, a late answer still writes
        // into live objects. The flag is atomic because the main thread polls it while the queue
        // may set it on another thread.
        auto done = std::make_shared<std::atomic<bool>>(false);
        auto output = std::make_shared<std::optional<QString>>();
        queue.submit(source, [done, output](std::optional<QString> result) {
            *output = std::move(result);
            *done = true;
        });
        // qWaitFor keeps processing events, which is what lets the fake players on this thread
        // answer the host's calls.
        if (!QTest::qWaitFor([&] { return done->load(); }, 10000))
            return QStringLiteral("<timed out>");
        return output->value_or(failed);
    }

    BusConnection bus{testBusAddress()};
    MprisScriptHost host;
    ScriptQueue queue;
};

} // namespace

// Lets Players serve as a QTest data column and be read back through QFETCH.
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
    void musicArtworkDecodesTheLocalPicture_data();
    void musicArtworkDecodesTheLocalPicture();
    void musicArtworkAnswersOnlyForALocalPicture();
    void musicArtworkReplacesWhatWasPlanted_data();
    void musicArtworkReplacesWhatWasPlanted();
    void aSlowPlayerKeepsToTheBudget();
    void silentNamesCostOneBudgetThenAreLeftOut();
    void destroyingTheQueueCancelsAStuckScript();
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
    // testBusAddress() returns something assignable. Every later BusConnection built from it, each
    // Host's included, joins this bus.
    testBusAddress() = m_bus.address();
}

void MprisScriptHostTest::cleanup()
{
    // Names are released before the players are destroyed, so the next test's host never sees a
    // leftover player.
    for (auto& player : m_players)
        player->releaseName();
    m_players.clear();
}

FakeMprisPlayer& MprisScriptHostTest::add(const QString& suffix, const QString& status, const QString& title)
{
    auto player = std::make_unique<FakeMprisPlayer>(suffix, m_bus.address());
    // A hung player never answers calls; any other string is taken as its playback status.
    if (status == QLatin1String("hung")) {
        player->setHung(true);
    } else {
        player->setStatus(status);
    }
    // A 215.4 s track with the position at 42.5 s: the poll prints these as 215 and 43, and a 90 s
    // seek moves by 47.5 s.
    player->setTrack(title, {title + " Artist", "Guest"}, title + " Album", 215'400'000);
    player->setPositionMicros(42'500'000);
    // A failed claim only warns; the case then fails on what the poll or the call logs show.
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

    // A poll answers seven lines: player, title, artists joined by ", ", album, lower-case state,
    // then length and position in seconds.
    auto fields = [](const QString& app, const QString& t, const QString& state) {
        return QStringList{app, t, t + " Artist, Guest", t + " Album", state, "215", "43"}.join('\n');
    };
    // A stopped player counts as none, so with nobody playing or paused the answer is empty, not a
    // failure.
    QTest::newRow("no players") << Players{} << "";
    QTest::newRow("Spotify playing") << Players{"Playing", "", ""} << fields("Spotify", "Sp", "playing");
    QTest::newRow("Spotify stopped") << Players{"Stopped", "", ""} << "";
    // Music is asked first, so a paused Music beats a playing spotify player, while a stopped
    // Music falls through to it.
    QTest::newRow("Music paused wins over Spotify") << Players{"Playing", "Paused", ""} << fields("Music", "Mu", "paused");
    QTest::newRow("stopped Music lets Spotify answer") << Players{"Playing", "Stopped", ""}
                                                        << fields("Spotify", "Sp", "playing");
    // Any MPRIS player other than spotify answers as Music. The playing one wins over the paused
    // one, giving the title "An".
    QTest::newRow("playing player is Music") << Players{"", "Paused", "Playing"} << fields("Music", "An", "playing");
    // With both playing, "another" sorts before "fakemusic" and is the one that answers.
    QTest::newRow("tie goes by name") << Players{"", "Playing", "Playing"} << fields("Music", "An", "playing");
    // A hung non-spotify player is passed over, but a hung spotify player fails the whole script.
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
    // Line ends in the title become spaces and a single text artist is accepted. The missing album
    // and length print as empty lines, and -1 500 000 µs rounds to -2.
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

    // Each row names the transport calls each player must receive; a player that got none logs an
    // empty list.
    QTest::newRow("Music first") << Players{"Playing", "Paused", ""} << "playpause" << false << "" << "PlayPause";
    // The plain order reaches a stopped Music; the caller picks Spotify-first when Spotify answered.
    QTest::newRow("stopped Music still running") << Players{"Playing", "Stopped", ""} << "next track" << false << ""
                                                 << "Next";
    // With the spotify-first order, the call reaches the spotify player and stops there, so the
    // stopped Music hears nothing.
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
        // Log entries starting with "unanswered" are left out, keeping only the transport calls
        // compared below.
        for (const QString& call : player->calls())
            if (!call.startsWith("unanswered"))
                transport.append(call);
        // Players are told apart by bus name, so each is compared with its own column.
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
    QTest::addColumn<qlonglong>("position");
    QTest::addColumn<QString>("expected");
    // A seekable player with a track id is moved absolutely, to 90 s in µs. Otherwise it moves by
    // the difference from 42.5 s: 90 000 000 − 42 500 000 = 47 500 000.
    QTest::newRow("set position") << true << "/org/fake/track/7" << 42'500'000LL << "SetPosition /org/fake/track/7 90000000";
    QTest::newRow("cannot seek") << false << "/org/fake/track/7" << 42'500'000LL << "Seek 47500000";
    QTest::newRow("no track id") << true << "" << 42'500'000LL << "Seek 47500000";
    // A position no track can have is no position: nothing to move from, and no overflow.
    QTest::newRow("hostile position INT64_MIN") << false << "" << qlonglong(LLONG_MIN) << "";
    QTest::newRow("hostile position INT64_MAX") << false << "" << qlonglong(LLONG_MAX) << "";
    QTest::newRow("negative position") << false << "" << -1LL << "";
    // An addressed SetPosition does not use the current position, so it is still sent even when
    // that position is hostile.
    QTest::newRow("hostile position, track addressed") << true << "/org/fake/track/7" << qlonglong(LLONG_MIN)
                                                       << "SetPosition /org/fake/track/7 90000000";
}

void MprisScriptHostTest::seekAddressesTheTrack()
{
    QFETCH(bool, canSeek);
    QFETCH(QString, trackId);
    QFETCH(qlonglong, position);
    FakeMprisPlayer& player = add("fakemusic", "Playing", "x");
    player.setPositionMicros(position);
    QVariantMap metadata;
    metadata.insert("xesam:title", "x");
    if (!trackId.isEmpty())
        metadata.insert("mpris:trackid", QVariant::fromValue(QDBusObjectPath(trackId)));
    player.setMetadata(metadata);
    player.setCanSeek(canSeek);
    Host host;
    host.run(PlayerScripts::seek(90));
    // The player's call log is the whole check; the script's text answer is not looked at.
    QTEST(player.calls().join(','), "expected");
}

void MprisScriptHostTest::foreignTextsAreRefused_data()
{
    QTest::addColumn<QString>("source");
    // Only exact texts from PlayerScripts are accepted. Each row is one of them altered or a text
    // never produced, and each must fail without the player hearing any call.
    const QString seek = PlayerScripts::seek(90);
    QTest::newRow("empty") << "";
    QTest::newRow("quit") << "tell application \"Music\" to quit";
    QTest::newRow("word not allowed") << PlayerScripts::command("stop");
    QTest::newRow("poll with trailing linefeed") << PlayerScripts::poll() + "\n";
    QTest::newRow("seek with appended command") << QString(seek).replace("to 90\n", "to 90 & (do shell script \"x\")\n");
    QTest::newRow("seek lines disagree") << QString(seek).replace("position to 90\nelse", "position to 91\nelse");
    // A seek number of eleven digits is refused as too long, and a negative one is refused too.
    QTest::newRow("seek number too long") << PlayerScripts::seek(12345678901LL);
    QTest::newRow("seek negative") << PlayerScripts::seek(-5);
    QTest::newRow("artwork to another file") << PlayerScripts::musicArtwork("/tmp/elsewhere.dat");
    QTest::newRow("shell") << "do shell script \"touch /tmp/pwned\"";
}

void MprisScriptHostTest::foreignTextsAreRefused()
{
    QFETCH(QString, source);
    FakeMprisPlayer& player = add("fakemusic", "Playing", "x");
    // The host is tied to this artwork path, so an artwork script naming any other file is
    // refused.
    Host host("/nonexistent/Nimbrel.artwork.dat");
    QCOMPARE(host.run(source), failed);
    QCOMPARE(player.calls(), QStringList());
}

// ---- Artwork -----------------------------------------------------------------------------------

namespace {

/// A file of `contents` in `dir`, its path.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& contents)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        return {};
    return file.fileName();
}

QImage imageAt(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The picture is decoded by its content, since the target has a .dat suffix.
    return QImage::fromData(file.readAll());
}

} // namespace

void MprisScriptHostTest::musicArtworkDecodesTheLocalPicture_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QSize>("shown"); // empty: no artwork, nothing written
    QTest::addColumn<QColor>("left"); // the colour of the picture's left and right edges
    QTest::addColumn<QColor>("right");
    const QColor cyan(Qt::darkCyan), red(220, 20, 20), blue(20, 20, 220);
    QTest::newRow("PNG") << encodedImage(40, 20) << QSize(40, 20) << cyan << cyan;
    QTest::newRow("JPEG") << encodedImage(40, 20, "JPEG") << QSize(40, 20) << cyan << cyan;
    // A 640 x 320 picture is scaled down to 160 x 80, keeping its 2:1 shape; the 40 x 20 pictures
    // above keep their size.
    QTest::newRow("large PNG, at the island's size") << encodedImage(640, 320) << QSize(160, 80) << cyan << cyan;
    QTest::newRow("large 1-bit PNG") << oneBitPng(640, 320, red, blue) << QSize(160, 80) << red << blue;
    // Files that are no picture, including text a decoder could read as XPM, must give an empty
    // answer and write nothing.
    QTest::newRow("text file") << QByteArray("root:$y$j9T$secret:19000:0:99999:7:::\n") << QSize() << QColor() << QColor();
    QTest::newRow("text that reads as an XPM picture")
        << QByteArray("/* XPM */\nstatic char *x[] = {\"1 1 1 1\", \"a c #ff0000\", \"a\"};\n") << QSize()
        << QColor() << QColor();
    QTest::newRow("empty file") << QByteArray() << QSize() << QColor() << QColor();
    QTest::newRow("truncated PNG") << encodedImage(40, 20).left(60) << QSize() << QColor() << QColor();
}

void MprisScriptHostTest::musicArtworkDecodesTheLocalPicture()
{
    QFETCH(QByteArray, contents);
    QFETCH(QSize, shown);
    QFETCH(QColor, left);
    QFETCH(QColor, right);
    QTemporaryDir dir;
    const QString picture = writeFile(dir, "cover", contents);
    QVERIFY(!picture.isEmpty());
    QVERIFY(QDir().mkpath(dir.filePath("private")));
    const QString target = dir.filePath("private/Nimbrel.artwork.dat");

    FakeMprisPlayer& player = add("fakemusic", "Playing", "x");
    // The artwork is offered as a file URL to the picture written above, alongside a 1 s length
    // and a track id.
    player.setTrack("x", {"y"}, "z", 1'000'000, "/t/1", QUrl::fromLocalFile(picture).toString());
    Host host(target);
    if (shown.isEmpty()) {
        // Nothing of a file that is no picture reaches the private folder.
        QCOMPARE(host.run(PlayerScripts::musicArtwork(target)), QString());
        // Hidden entries count too, so no temporary file may be left behind either.
        QVERIFY(QDir(dir.filePath("private")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        return;
    }
    QCOMPARE(host.run(PlayerScripts::musicArtwork(target)), target);
    const QImage written = imageAt(target);
    QCOMPARE(written.size(), shown);
    const int middle = written.height() / 2;
    // The edge pixels, checked within a tolerance of 32, show that scaling and JPEG kept the
    // colours and that the one-bit picture kept both red and blue.
    QVERIFY(nearColor(written.pixel(1, middle), left, 32));
    QVERIFY(nearColor(written.pixel(written.width() - 2, middle), right, 32));
    struct stat info {};
    // lstat rather than stat, so a link left at the target would not pass as a regular file.
    QCOMPARE(::lstat(QFile::encodeName(target).constData(), &info), 0);
    QVERIFY(S_ISREG(info.st_mode));
    // Only the owner may read or write the artwork written.
    QCOMPARE(info.st_mode & 0777, mode_t(0600));
    QCOMPARE(QDir(dir.filePath("private")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"Nimbrel.artwork.dat"});
}

void MprisScriptHostTest::musicArtworkAnswersOnlyForALocalPicture()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("Nimbrel.artwork.dat");
    const QString fifo = dir.filePath("cover.fifo");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    FakeMprisPlayer& player = add("fakemusic", "Playing", "x");
    Host host(target);
    // A pipe, a device or a folder named as artwork is never read: opening it would block.
    for (const QString& path : {fifo, QStringLiteral("/dev/zero"), dir.path(), dir.filePath("missing.png")}) {
        player.setTrack("x", {"y"}, "z", 1'000'000, "/t/1", QUrl::fromLocalFile(path).toString());
        QCOMPARE(host.run(PlayerScripts::musicArtwork(target)), QString());
    }
    QVERIFY(!QFile::exists(target));

    // A web address is not the player's own picture: the caller searches instead.
    player.setTrack("x", {"y"}, "z", 1'000'000, "/t/1", "https://example.invalid/cover.png");
    QCOMPARE(host.run(PlayerScripts::musicArtwork(target)), QString());
    // No Music at all: the script fails rather than starting one.
    player.releaseName();
    // The sentinel, rather than an empty answer, shows the script found no Music to ask.
    QCOMPARE(host.run(PlayerScripts::musicArtwork(target)), failed);
}

void MprisScriptHostTest::musicArtworkReplacesWhatWasPlanted_data()
{
    QTest::addColumn<QString>("planted");
    QTest::newRow("link to another file") << "link";
    QTest::newRow("pipe nobody reads") << "fifo";
    QTest::newRow("older artwork") << "file";
}

void MprisScriptHostTest::musicArtworkReplacesWhatWasPlanted()
{
    QFETCH(QString, planted);
    QTemporaryDir dir;
    const QString picture = writeFile(dir, "cover.png", encodedImage(40, 20));
    const QString victim = writeFile(dir, "victim.txt", "keep me");
    const QString target = dir.filePath("Nimbrel.artwork.dat");
    // What sits at the target before the script runs: a link to a file that must survive, a FIFO
    // that would block whoever opened it for writing, or an older 8 x 8 picture.
    if (planted == "link")
        QVERIFY(QFile::link(victim, target));
    else if (planted == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    else
        QVERIFY(!writeFile(dir, "Nimbrel.artwork.dat", encodedImage(8, 8)).isEmpty());

    FakeMprisPlayer& player = add("fakemusic", "Playing", "x");
    player.setTrack("x", {"y"}, "z", 1'000'000, "/t/1", QUrl::fromLocalFile(picture).toString());
    Host host(target);
    // Whatever was planted is replaced by a regular file holding the new 40 x 20 picture, and the
    // linked-to file keeps its text.
    QCOMPARE(host.run(PlayerScripts::musicArtwork(target)), target);
    struct stat info {};
    QCOMPARE(::lstat(QFile::encodeName(target).constData(), &info), 0);
    QVERIFY(S_ISREG(info.st_mode));
    QCOMPARE(imageAt(target).size(), QSize(40, 20));
    QFile victimFile(victim);
    QVERIFY(victimFile.open(QIODevice::ReadOnly));
    QCOMPARE(victimFile.readAll(), QByteArray("keep me"));
    // The queue goes on.
    QCOMPARE(host.run(PlayerScripts::poll()).section('\n', 0, 1), QString("Music\nx"));
}

// ---- Players that answer late or never -----------------------------------------------------------

void MprisScriptHostTest::aSlowPlayerKeepsToTheBudget()
{
    FakeMprisPlayer& player = add("fakemusic", "Playing", "x");
    // Every reply arrives 1.5 s late, so if each call of a script waited out that delay, a few
    // calls would pass the 3 s guard.
    player.setReplyDelay(1500);
    Host host;
    // Each script gets one budget for all its calls; the guards only catch waits of several
    // seconds (one per call, as before).
    for (const QString& source : {PlayerScripts::poll(), PlayerScripts::seek(90), PlayerScripts::command("playpause")}) {
        QElapsedTimer clock;
        clock.start();
        host.run(source);
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    }
}

void MprisScriptHostTest::silentNamesCostOneBudgetThenAreLeftOut()
{
    // One hung connection owns twenty names, silent0 to silent19, beside one healthy player whose
    // name sorts after them.
    FakeMprisPlayer& silent = add("silent0", "hung", "s");
    for (int i = 1; i < 20; ++i)
        QVERIFY(silent.claimAlias(QStringLiteral("silent%1").arg(i)));
    add("zzplayer", "Playing", "Zz");
    Host host;

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(host.run(PlayerScripts::poll()).section('\n', 0, 1), QString("Music\nZz"));
    // All twenty silent names together cost one budget, so the poll still reaches zzplayer in
    // time.
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    // Each silent name was asked its status exactly once.
    QTRY_COMPARE(silent.propertyReads("PlaybackStatus"), 20);

    // The names that let the budget run out are not asked again for a while.
    QCOMPARE(host.run(PlayerScripts::poll()).section('\n', 0, 1), QString("Music\nZz"));
    // A command answers no text, hence the sentinel. The Next call must reach zzplayer, while the
    // silent names, still left out, get no further reads.
    QCOMPARE(host.run(PlayerScripts::command("next track")), failed);
    QCOMPARE(m_players.back()->calls(), QStringList{"Next"});
    QCOMPARE(silent.propertyReads("PlaybackStatus"), 20);
}

void MprisScriptHostTest::destroyingTheQueueCancelsAStuckScript()
{
    FakeMprisPlayer& silent = add("fakemusic", "hung", "s");
    BusConnection bus{testBusAddress()};
    // A 60 s budget, so only cancellation can end the stuck poll within the 1 s checked below.
    MprisScriptHost host(bus.connection, {}, 60'000);
    auto queue = std::make_unique<ScriptQueue>(host);
    auto completed = std::make_shared<std::atomic<bool>>(false);
    // The first poll's callback is still called when it is cancelled; the second poll must never
    // start.
    queue->submit(PlayerScripts::poll(), [completed](std::optional<QString>) { *completed = true; });
    queue->submit(PlayerScripts::poll(), [](std::optional<QString>) { QFAIL("a waiting script ran"); });
    // Waits until the running poll is blocked on the hung player before the queue is destroyed.
    QTRY_COMPARE(silent.propertyReads("PlaybackStatus"), 1);

    QElapsedTimer clock;
    clock.start();
    queue.reset();
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    QVERIFY(*completed);
    // A cancelled host answers nothing more, at once.
    QCOMPARE(host.run(PlayerScripts::poll()), std::optional<QString>());
}

void MprisScriptHostTest::spotifyArtworkAnswersTheAddress()
{
    FakeMprisPlayer& spotify = add("spotify", "Paused", "x");
    spotify.setTrack("x", {"y"}, "z", 1'000'000, "/t/1", "https://i.scdn.example/image/abc");
    Host host;
    // A paused spotify player's artwork address is answered as is. Once it is stopped the answer
    // is empty, and once it is gone the script fails.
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
    // Both the spotify bus name and another MPRIS name get a service file whose start command
    // creates the mark.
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
        // Scripts run on the host directly with a 1 s budget; any call that let the bus start a
        // service would create the mark.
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
        // Ping with unchanged flags lets the bus start the service, and the mark appearing proves
        // the set-up would have caught an activation.
        client.connection.call(call, QDBus::Block, 2000);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(mark), 5000);
    }
}

QTEST_GUILESS_MAIN(MprisScriptHostTest)
#include "tst_mprisscripthost.moc"
