/*
 * Tests for NowPlayingController: how poll output is parsed, how notifications, refreshes and
 * commands become scripts on the ScriptQueue, how artwork is looked up, retried and published, and
 * how ArtworkThumbnail decodes and scales pictures. Each controller test builds a Fixture that
 * wires the controller to a virtual clock, a fake script runner, a fake notification centre, a
 * fake workspace and a fake HTTP client. A test drives the controller by answering scripts,
 * posting notifications and advancing the clock, then calls settle so queued scripts, pool tasks
 * and posted events finish before it checks the result. The fake runner matches answers by exact
 * script text, so the golden strings below must equal what the controller generates. Time moves
 * only when the VirtualScheduler is advanced, so each delay is checked by stepping to just before
 * its edge and then onto it.
 */
#include "controllers/ArtworkThumbnail.h"
#include "controllers/NowPlayingController.h"
#include "core/VirtualScheduler.h"
#include "core/WorkerPool.h"
#include "platform/ScriptQueue.h"
#include "platform/fake/FakeHttpClient.h"
#include "platform/fake/FakeNotificationCenter.h"
#include "platform/fake/FakeScriptRunner.h"
#include "platform/fake/FakeWorkspace.h"
#include "support/EncodedImage.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

#include <sys/stat.h>

namespace {

// The texts the players receive, written out in full so any drift in the generator shows.
const QString goldenPoll = QStringLiteral(
    "if application \"Music\" is running then\n"
    "    tell application \"Music\"\n"
    "        if player state is not stopped then\n"
    "            set t to current track\n"
    "            return \"Music\" & linefeed & (name of t) & linefeed & (artist of t) & linefeed & (album of t) & "
    "linefeed & (player state as string) & linefeed & ((duration of t) as integer) & linefeed & (player position as "
    "integer)\n"
    "        end if\n"
    "    end tell\n"
    "end if\n"
    "if application \"Spotify\" is running then\n"
    "    tell application \"Spotify\"\n"
    "        if player state is not stopped then\n"
    "            set t to current track\n"
    "            return \"Spotify\" & linefeed & (name of t) & linefeed & (artist of t) & linefeed & (album of t) & "
    "linefeed & (player state as string) & linefeed & (((duration of t) / 1000) as integer) & linefeed & (player "
    "position as integer)\n"
    "        end if\n"
    "    end tell\n"
    "end if\n"
    "return \"\"");

// Builds the command script that tries one player and falls back to the other; spotifyFirst swaps
// the order, which is how a command reaches the player that answered the last poll.
QString goldenCommand(const QString& action, bool spotifyFirst = false)
{
    const QString first = spotifyFirst ? QStringLiteral("Spotify") : QStringLiteral("Music");
    const QString second = spotifyFirst ? QStringLiteral("Music") : QStringLiteral("Spotify");
    // QString::arg with three strings fills every %1, %2 and %3, so each player name appears twice
    // and the action once per branch.
    return QStringLiteral("if application \"%1\" is running then\n"
                          "    tell application \"%1\" to %3\n"
                          "else if application \"%2\" is running then\n"
                          "    tell application \"%2\" to %3\n"
                          "end if")
        .arg(first, second, action);
}

// The path is inserted exactly as given, so callers pass it already quoted and escaped. The script
// writes the first artwork's data to that file and returns the path; it returns empty text when
// there is no artwork or the write fails.
QString goldenMusicArtwork(const QString& pathLiteral)
{
    return QStringLiteral("tell application \"Music\"\n"
                          "    set t to current track\n"
                          "    if (count of artworks of t) > 0 then\n"
                          "        set d to data of artwork 1 of t\n"
                          "        set p to %1\n"
                          "        try\n"
                          "            set f to open for access (POSIX file p) with write permission\n"
                          "            set eof f to 0\n"
                          "            write d to f\n"
                          "            close access f\n"
                          "        on error\n"
                          "            try\n"
                          "                close access f\n"
                          "            end try\n"
                          "            return \"\"\n"
                          "        end try\n"
                          "        return p\n"
                          "    end if\n"
                          "end tell\n"
                          "return \"\"")
        .arg(pathLiteral);
}

// Returns the current track's artwork address, or empty text when the player is stopped.
const QString goldenSpotifyArtwork = QStringLiteral("tell application \"Spotify\"\n"
                                                    "    if player state is not stopped then\n"
                                                    "        return artwork url of current track\n"
                                                    "    end if\n"
                                                    "end tell\n"
                                                    "return \"\"");

// Builds poll output in the seven-line order the poll script returns: app, title, artist, album,
// state, duration, position. Album is the last parameter but the fourth line, so rows can leave it
// at its default.
QString answer(const QString& app, const QString& title, const QString& artist, const QString& state = "playing",
               const QString& duration = "200", const QString& position = "10", const QString& album = "Album")
{
    return QStringList{app, title, artist, album, state, duration, position}.join('\n');
}

/// A JPEG stored `width` x `height` whose EXIF orientation says to turn it a quarter (6).
QByteArray jpegWithOrientation6(int width, int height)
{
    // The image is produced by the support helper; only the marker segment inserted below carries
    // the orientation.
    const QByteArray jpeg = encodedImage(width, height, "JPEG");
    // Every piece passes an explicit length because the literals hold zero bytes, and the
    // one-argument constructor would stop at the first of them.
    const QByteArray tiff = QByteArray("MM\0*\0\0\0\x08", 8)        // big-endian header, IFD at 8
                            + QByteArray("\0\x01", 2)                // one entry
                            + QByteArray("\x01\x12\0\x03\0\0\0\x01\0\x06\0\0", 12) // Orientation SHORT 6
                            + QByteArray("\0\0\0\0", 4);             // no next IFD
    const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
    // A JPEG segment length counts its own two length bytes but not the marker. Here exif is 6 + 8
    // + 2 + 12 + 4 = 32 bytes, so length is 34.
    const int length = exif.size() + 2;
    QByteArray segment("\xFF\xE1", 2);
    // The length is written high byte first, as JPEG requires.
    segment.append(char(length >> 8)).append(char(length & 0xFF)).append(exif);
    // The segment goes right after the two-byte start-of-image marker, ahead of the rest of the
    // original stream.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// Shared by the Fixture and by the controller built by hand in the escaping test, so expected
// search URLs can be rebuilt from the same base.
const QUrl catalogue(QStringLiteral("https://catalogue.test"));

// Owns one controller and all of its fakes. Member order matters: the queue is built from the
// runner, and the controller holds the scheduler, queue, notification centre, workspace and HTTP
// client, so each must be declared before the thing that uses it.
struct Fixture {
    Fixture()
    {
        NowPlayingController::Options options;
        options.catalogueBase = catalogue;
        // Each fixture gets its own temporary directory, so the artwork file from one test cannot
        // affect another.
        options.artworkDirectory = directory.path();
        controller = std::make_unique<NowPlayingController>(scheduler, queue, notifications, workspace, http, options);
        // Counts track-change callbacks; tests compare this with the number of distinct track keys
        // they expect.
        controller->onTrackChange = [this] { ++trackChanges; };
    }
    ~Fixture()
    {
        // The controller goes first so nothing new is queued for it. Held scripts are then
        // released, and the queue is waited on for up to 5000 ms so no worker still uses the
        // runner once the members are destroyed.
        controller.reset();
        runner.setHolding(false);
        queue.waitForIdle(5000);
    }

    /// Lets every queued script, pool task and posted event run to the end.
    void settle()
    {
        // Repeats because finishing one step can queue another: a poll result can start an artwork
        // script, whose result can start a download and a decode, each handing back through the
        // event loop. One round would leave the later steps undone.
        for (int round = 0; round < 6; ++round) {
            // QVERIFY returns from settle itself, not from the test, but the failure is still
            // recorded.
            QVERIFY(queue.waitForIdle(5000));
            WorkerPool::waitForAllDone(5000);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    /// Starts the controller with the first poll answered by `pollAnswer`.
    void startWith(std::optional<QString> pollAnswer)
    {
        // The answer is registered before start so the very first poll gets it; std::nullopt
        // stands for a script that produced no output.
        runner.answer(goldenPoll, std::move(pollAnswer));
        controller->start();
        settle();
    }

    void answerPoll(std::optional<QString> pollAnswer)
    {
        runner.answer(goldenPoll, std::move(pollAnswer));
        controller->refresh();
        settle();
    }

    // Artwork lookups are interleaved with polls and commands, so they are dropped by substring;
    // any script containing the word "artwork" is left out.
    QStringList scriptsExceptArtwork() const
    {
        QStringList list;
        for (const QString& s : runner.scripts())
            if (!s.contains("artwork"))
                list.append(s);
        return list;
    }

    QTemporaryDir directory;
    VirtualScheduler scheduler;
    FakeScriptRunner runner;
    ScriptQueue queue{runner};
    FakeNotificationCenter notifications;
    FakeWorkspace workspace;
    FakeHttpClient http;
    std::unique_ptr<NowPlayingController> controller;
    int trackChanges = 0;
};

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data supplies the rows for the slot
// of the same name.
class NowPlayingControllerTest : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void startObservesThreeNotificationsThenPolls();
    void aBurstOfNotificationsIsReadTwice();
    void aWaitingPollStandsForLaterOnes();
    void pollAppliesSnapshotAndKey();
    void trackKeySequences_data();
    void trackKeySequences();
    void emptyPollsAdvanceTokenEachTime();
    void commandsSendExactTextsAndRefreshLater_data();
    void commandsSendExactTextsAndRefreshLater();
    void commandsTryThePlayerThatAnsweredFirst_data();
    void commandsTryThePlayerThatAnsweredFirst();
    void seek_data();
    void seek();
    void playPauseKeepsTheShownPosition();
    void scriptsRunInOrderOffTheMainThread();
    void resultsForADestroyedControllerAreDropped();
    void openPlayer_data();
    void openPlayer();

    void musicWithoutArtworkSearchesTheCatalogue();
    void musicArtworkPathIsEscapedAndOtherPathsIgnored();
    void spotifyArtworkAddress_data();
    void spotifyArtworkAddress();
    void failedAttemptsRetryThenClear();
    void retryUsesThePlayerPathNotTheSearch();
    void lateResultsForAnotherTrackAreDropped();
    void trackChangeDuringRetryWaitStopsTheRetry();
    void emptyPollVoidsLookupsUnderWay();
    void catalogueSearchUrl_data();
    void catalogueSearchUrl();
    void catalogueAnswer_data();
    void catalogueAnswer();
    void thumbnail_data();
    void thumbnail();
    void oneBitArtworkKeepsItsColours();
    void artworkThatNamesAnotherFileIsNotDecoded();
};

// ---- Parsing and applying ---------------------------------------------------------------------

void NowPlayingControllerTest::parse_data()
{
    QTest::addColumn<std::optional<QString>>("output");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("position");

    using O = std::optional<QString>;
    // Rows whose found column is false still fill every column, because Qt Test needs a value per
    // column; parse never reads them.
    QTest::newRow("no output") << O() << false << "" << "" << false << 0.0 << 0.0;
    QTest::newRow("empty text") << O("") << false << "" << "" << false << 0.0 << 0.0;
    // Only six lines: one short of the seven fields, so the whole answer is rejected.
    QTest::newRow("six parts") << O("Music\nT\nA\nAl\nplaying\n200") << false << "" << "" << false << 0.0 << 0.0;
    // A track without a title counts as no track.
    QTest::newRow("empty title") << O(answer("Music", "", "A")) << false << "" << "" << false << 0.0 << 0.0;
    QTest::newRow("plain") << O(answer("Music", "T", "A")) << true << "T" << "A" << true << 200.0 << 10.0;
    // The state is compared without regard to case, and the PAUSED row shows that any other state
    // means not playing.
    QTest::newRow("Playing") << O(answer("Spotify", "T", "A", "Playing")) << true << "T" << "A" << true << 200.0 << 10.0;
    QTest::newRow("PAUSED") << O(answer("Spotify", "T", "A", "PAUSED")) << true << "T" << "A" << false << 200.0 << 10.0;
    // A number with a blank around it reads as 0 instead of rejecting the answer.
    QTest::newRow("blank before number") << O(answer("Music", "T", "A", "paused", " 12", "3 ")) << true << "T" << "A"
                                         << false << 0.0 << 0.0;
    QTest::newRow("fraction") << O(answer("Music", "T", "A", "playing", "12.5", ".5")) << true << "T" << "A" << true
                              << 12.5 << 0.5;
    // Non-finite values are replaced by 0.
    QTest::newRow("nan and inf") << O(answer("Music", "T", "A", "playing", "nan", "inf")) << true << "T" << "A" << true
                                 << 0.0 << 0.0;
    // 1e999 overflows to infinity and so becomes 0; -0 also compares equal to 0.0.
    QTest::newRow("overflowing exponent") << O(answer("Music", "T", "A", "playing", "1e999", "-0")) << true << "T"
                                          << "A" << true << 0.0 << 0.0;
    // Only the first seven lines are read. That is why the next row shifts: the fields read Music,
    // T1, T2 (artist), A (album), Al (state, so not playing), "playing" (duration, so 0) and 200
    // (position).
    QTest::newRow("extra parts ignored") << O(answer("Music", "T", "A") + "\nextra\nmore") << true << "T" << "A"
                                         << true << 200.0 << 10.0;
    // A linefeed inside the title shifts every later field by one.
    QTest::newRow("linefeed in title") << O("Music\nT1\nT2\nA\nAl\nplaying\n200\n12") << true << "T1" << "T2" << false
                                       << 0.0 << 200.0;
}

void NowPlayingControllerTest::parse()
{
    QFETCH(std::optional<QString>, output);
    QFETCH(bool, found);
    // parse is static and returns nothing when the output holds no usable track.
    const std::optional<ParsedNowPlaying> parsed = NowPlayingController::parse(output);
    QCOMPARE(parsed.has_value(), found);
    if (!found)
        return;
    QTEST(parsed->title, "title");
    QTEST(parsed->artist, "artist");
    QTEST(parsed->isPlaying, "playing");
    QTEST(parsed->duration, "duration");
    QTEST(parsed->position, "position");
}

void NowPlayingControllerTest::startObservesThreeNotificationsThenPolls()
{
    Fixture f;
    // An empty first poll still exercises start's observer registration and its initial poll.
    f.startWith(std::nullopt);
    // Two names cover the one player under its old and new identifiers, and the third covers the
    // other player.
    QCOMPARE(f.notifications.observedNames(),
             QStringList({"com.apple.Music.playerInfo", "com.apple.iTunes.playerInfo",
                          "com.spotify.client.PlaybackStateChanged"}));
    QCOMPARE(f.runner.scripts(), QStringList{goldenPoll});

    // Each notification polls once it is outside the window of the one before.
    for (const QString& name : f.notifications.observedNames()) {
        f.notifications.post(name);
        f.settle();
        f.scheduler.advance(NowPlayingController::notificationWindow);
    }
    f.settle();
    QCOMPARE(f.runner.runCount(), 4);

    // stop removes every observer, so a later post polls nothing and the count stays at four.
    f.controller->stop();
    QCOMPARE(f.notifications.observerCount(), 0);
    f.notifications.post("com.apple.Music.playerInfo");
    f.settle();
    QCOMPARE(f.runner.runCount(), 4);
}

void NowPlayingControllerTest::aBurstOfNotificationsIsReadTwice()
{
    Fixture f;
    f.startWith(answer("Music", "First", "A"));
    // Clearing after start leaves only the scripts caused by the burst; artwork scripts may still
    // appear, hence scriptsExceptArtwork.
    f.runner.clearScripts();
    // Set before the burst, so the first poll inside it already reads "Second".
    f.runner.answer(goldenPoll, answer("Music", "Second", "A"));

    // The first is read at once; the other 49 together when the window closes.
    for (int i = 0; i < 50; ++i) {
        f.notifications.post("com.apple.Music.playerInfo");
        f.scheduler.advance(0.002);
    }
    f.settle();
    // So far only the first post has polled; the other 49 wait for the window to close.
    QCOMPARE(f.scriptsExceptArtwork(), QStringList{goldenPoll});
    QCOMPARE(f.controller->snapshot.get().title, std::optional<QString>("Second"));
    f.scheduler.advance(NowPlayingController::notificationWindow);
    f.settle();
    // Closing the window adds one poll standing for all 49.
    QCOMPARE(f.scriptsExceptArtwork(), QStringList({goldenPoll, goldenPoll}));
    // A further second brings no third poll: the trailing poll does not make another.
    f.scheduler.advance(1);
    f.settle();
    QCOMPARE(f.scriptsExceptArtwork().size(), 2);

    // A lone notification later is read at once again.
    f.notifications.post("com.spotify.client.PlaybackStateChanged");
    // The window has passed, so a single post polls immediately.
    f.settle();
    QCOMPARE(f.scriptsExceptArtwork().size(), 3);
}

void NowPlayingControllerTest::aWaitingPollStandsForLaterOnes()
{
    Fixture f;
    // A holding runner blocks each script until released, so the first poll stays in progress
    // while the others are queued.
    f.runner.setHolding(true);
    f.runner.answer(goldenPoll, answer("Music", "First", "A"));
    f.controller->refresh();
    // QTRY_COMPARE spins the event loop until the worker has picked up the held script.
    QTRY_COMPARE(f.runner.heldCount(), 1);
    // While that one runs: polls absorbed by the one waiting, but never across a command.
    f.controller->refresh();
    f.controller->refresh();
    f.controller->nextTrack();
    f.controller->refresh();
    f.controller->refresh();
    f.runner.setHolding(false);
    f.settle();
    // First poll, one poll for the two refreshes before the command, the command, then one poll
    // for the two refreshes after it; queued polls are merged but never moved past a command.
    QCOMPARE(f.scriptsExceptArtwork(),
             QStringList({goldenPoll, goldenPoll, PlayerScripts::command("next track"), goldenPoll}));
    // The refresh that follows the command still comes, after it.
    f.scheduler.advance(NowPlayingController::refreshDelay);
    f.settle();
    QCOMPARE(f.scriptsExceptArtwork().size(), 5);
}

void NowPlayingControllerTest::pollAppliesSnapshotAndKey()
{
    Fixture f;
    // Moving the clock off zero first makes the refreshDate check meaningful.
    f.scheduler.advance(5);
    // Empty artist and album lines turn into nullopt fields in the snapshot.
    f.startWith(answer("Spotify", "Song", "", "paused", "215", "42", ""));
    const NowPlayingSnapshot& s = f.controller->snapshot.get();
    QCOMPARE(s.title, std::optional<QString>("Song"));
    QCOMPARE(s.artist, std::nullopt);
    QCOMPARE(s.album, std::nullopt);
    QVERIFY(!s.isPlaying);
    QCOMPARE(s.elapsed, 42.0);
    QCOMPARE(s.duration, 215.0);
    QVERIFY(s.hasTrack());
    QCOMPARE(f.controller->refreshDate(), f.scheduler.now());
    // An empty artist leaves the two separators side by side.
    QCOMPARE(f.controller->lastTrackKey(), std::optional<QString>("Spotify|Song|"));
    // The first track seen counts as a change.
    QCOMPARE(f.trackChanges, 1);
}

void NowPlayingControllerTest::trackKeySequences_data()
{
    QTest::addColumn<QList<std::optional<QString>>>("polls");
    QTest::addColumn<int>("trackChanges");
    QTest::addColumn<int>("artworkLookups");

    using L = QList<std::optional<QString>>;
    const auto a = answer("Music", "A", "X");
    QTest::newRow("same track again") << L{a, answer("Music", "A", "X", "paused", "200", "50")} << 1 << 1;
    // An empty poll clears the key, so the same track afterwards counts as new.
    QTest::newRow("same track after nothing") << L{a, std::nullopt, a} << 2 << 2;
    QTest::newRow("album change is the same key") << L{a, answer("Music", "A", "X", "playing", "200", "10", "B")} << 1
                                                  << 1;
    // The player name is part of the key, so the same title and artist on the other player is a
    // change.
    QTest::newRow("other player, same title") << L{a, answer("Spotify", "A", "X")} << 2 << 2;
    QTest::newRow("A B A") << L{a, answer("Music", "B", "X"), a} << 3 << 3;
}

void NowPlayingControllerTest::trackKeySequences()
{
    QFETCH(QList<std::optional<QString>>, polls);
    Fixture f;
    // Every artwork script answers empty, so lookups find no picture from the player.
    f.runner.answerWhen([](const QString& s) { return s.contains("artwork"); },
                        [](const QString&) { return std::optional<QString>(""); });
    for (const auto& poll : polls) {
        // Each answered poll must move refreshDate past the time before the 1 s step; empty polls
        // are skipped because they leave refreshDate unchanged, as the next test shows.
        const double before = f.scheduler.now();
        f.scheduler.advance(1);
        f.answerPoll(poll);
        if (poll)
            QVERIFY(f.controller->refreshDate() > before);
    }
    QTEST(f.trackChanges, "trackChanges");
    int lookups = 0;
    // Counts the artwork scripts the runner saw, one per lookup.
    for (const QString& s : f.runner.scripts())
        lookups += s.contains("artwork") ? 1 : 0;
    QTEST(lookups, "artworkLookups");
}

void NowPlayingControllerTest::emptyPollsAdvanceTokenEachTime()
{
    Fixture f;
    // Even an empty first poll moves the artwork token from its start to 1.
    f.startWith(std::nullopt);
    QCOMPARE(f.controller->artworkToken.get(), 1);
    f.scheduler.advance(3);
    const double dateBefore = f.controller->refreshDate();
    // A single line fails to parse and is treated like no output: the token goes to 2 and artwork,
    // snapshot and key are cleared, while refreshDate stays put and no track change is reported.
    f.answerPoll(QString("garbage"));
    QCOMPARE(f.controller->artworkToken.get(), 2);
    QCOMPARE(f.controller->artwork.get(), std::nullopt);
    QCOMPARE(f.controller->snapshot.get(), NowPlayingSnapshot{});
    QCOMPARE(f.controller->lastTrackKey(), std::nullopt);
    QCOMPARE(f.controller->refreshDate(), dateBefore);
    QCOMPARE(f.trackChanges, 0);
}

// ---- Commands ----------------------------------------------------------------------------------

void NowPlayingControllerTest::commandsSendExactTextsAndRefreshLater_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("expected");
    // seek(89.5) is sent as 90, matching the rounding rows of the seek test.
    QTest::newRow("playPause") << "playPause" << goldenCommand("playpause");
    QTest::newRow("nextTrack") << "nextTrack" << goldenCommand("next track");
    QTest::newRow("previousTrack") << "previousTrack" << goldenCommand("previous track");
    QTest::newRow("seek") << "seek" << goldenCommand("set player position to 90");
}

void NowPlayingControllerTest::commandsSendExactTextsAndRefreshLater()
{
    QFETCH(QString, command);
    Fixture f;
    f.startWith(answer("Music", "T", "A", "playing", "300", "10"));
    f.runner.clearScripts();
    // Maps the row name to the controller call so one test body covers all four commands.
    auto send = [&] {
        if (command == "playPause")
            f.controller->playPause();
        else if (command == "nextTrack")
            f.controller->nextTrack();
        else if (command == "previousTrack")
            f.controller->previousTrack();
        else
            f.controller->seek(89.5);
    };
    send();
    f.scheduler.advance(0.1);
    // The two commands are 0.1 s apart, and each schedules its own refresh.
    send(); // a second command schedules its own refresh
    f.settle();
    QTEST(f.runner.scripts().value(0), "expected");
    // Only the two commands have run; no refresh is due yet.
    QCOMPARE(f.runner.runCount(), 2);

    // Worked times with the first command at t: the clock stands at t+0.249 here, so nothing runs;
    // at t+0.25 the first refresh polls, and at t+0.35 the second one does, 0.25 after the second
    // command.
    f.scheduler.advance(0.149);
    f.settle();
    QCOMPARE(f.runner.runCount(), 2);
    f.scheduler.advance(0.001);
    f.settle();
    QCOMPARE(f.runner.scripts().value(2), goldenPoll);
    f.scheduler.advance(0.1);
    f.settle();
    QCOMPARE(f.runner.scripts().value(3), goldenPoll);
    QCOMPARE(f.runner.runCount(), 4);
}

void NowPlayingControllerTest::commandsTryThePlayerThatAnsweredFirst_data()
{
    QTest::addColumn<std::optional<QString>>("lastPoll");
    QTest::addColumn<bool>("spotifyFirst");
    QTest::newRow("Music answered") << std::optional<QString>(answer("Music", "T", "A")) << false;
    // Music may be running but stopped: the command must still reach the playing Spotify.
    QTest::newRow("Spotify answered") << std::optional<QString>(answer("Spotify", "T", "A")) << true;
    // With no answer the default order applies, with the first player tried first.
    QTest::newRow("nothing answered") << std::optional<QString>() << false;
}

void NowPlayingControllerTest::commandsTryThePlayerThatAnsweredFirst()
{
    QFETCH(std::optional<QString>, lastPoll);
    QFETCH(bool, spotifyFirst);
    Fixture f;
    f.startWith(lastPoll);
    f.runner.clearScripts();
    f.controller->nextTrack();
    // seek follows the same order; 3 is whole, so it is sent as 3.
    f.controller->seek(3);
    f.settle();
    const QStringList sent = f.scriptsExceptArtwork();
    QCOMPARE(sent.value(0), goldenCommand("next track", spotifyFirst));
    QCOMPARE(sent.value(1), goldenCommand("set player position to 3", spotifyFirst));
}

void NowPlayingControllerTest::seek_data()
{
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("target");
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<QString>("sent");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("half rounds up") << 200.0 << 89.5 << 89.5 << "90";
    QTest::newRow("below half rounds down") << 200.0 << 89.4 << 89.4 << "89";
    // 500 is clamped to the 200 s duration, in the shown value and in the script alike.
    QTest::newRow("beyond duration") << 200.0 << 500.0 << 200.0 << "200";
    QTest::newRow("below zero") << 200.0 << -5.0 << 0.0 << "0";
    QTest::newRow("no duration: upper bound open") << 0.0 << 5000.4 << 5000.4 << "5000";
    QTest::newRow("nan") << 200.0 << std::nan("") << 0.0 << "0";
    // Positive infinity gives 0 even with no upper bound.
    QTest::newRow("infinity") << 0.0 << inf << 0.0 << "0";
    QTest::newRow("minus infinity") << 200.0 << -inf << 0.0 << "0";
    // The shown position keeps 1e300, but the sent number is capped at the largest 32-bit int.
    QTest::newRow("huge without duration") << 0.0 << 1e300 << 1e300 << "2147483647";
}

void NowPlayingControllerTest::seek()
{
    QFETCH(double, duration);
    QFETCH(double, target);
    Fixture f;
    // QString::number(0.0) gives "0", so a 0 duration row starts from a track with no duration.
    f.startWith(answer("Music", "T", "A", "playing", QString::number(duration), "10"));
    f.runner.clearScripts();
    // Moving the clock past the poll time lets the refreshDate check tell the seek time from the
    // poll time.
    f.scheduler.advance(2);
    f.controller->seek(target);
    // elapsed is set by seek itself, before the command script runs.
    QTEST(f.controller->snapshot.get().elapsed, "elapsed");
    QCOMPARE(f.controller->refreshDate(), f.scheduler.now());
    f.settle();
    QFETCH(QString, sent);
    QCOMPARE(f.scriptsExceptArtwork().value(0), goldenCommand("set player position to " + sent));
}

void NowPlayingControllerTest::playPauseKeepsTheShownPosition()
{
    Fixture f;
    f.startWith(answer("Music", "T", "A", "playing", "300", "10"));
    // Position 10 was read at this time while playing.
    const double started = f.controller->refreshDate();

    f.scheduler.advance(5);
    // After 5 s of playing, the shown position is 10 + 5 = 15; pausing freezes it there and moves
    // refreshDate to now.
    f.controller->playPause();
    QVERIFY(!f.controller->snapshot.get().isPlaying);
    QCOMPARE(f.controller->snapshot.get().elapsed, 15.0);
    QCOMPARE(f.controller->refreshDate(), started + 5);

    // A long pause: resuming keeps the position instead of jumping by the pause.
    f.scheduler.advance(60);
    // Resuming keeps 15 and sets refreshDate to now, started + 65, so the time counted from here
    // does not include the 60 s pause.
    f.controller->playPause();
    QVERIFY(f.controller->snapshot.get().isPlaying);
    QCOMPARE(f.controller->snapshot.get().elapsed, 15.0);
    QCOMPARE(f.controller->refreshDate(), started + 65);

    // The refresh brings the player's own state.
    f.runner.answer(goldenPoll, answer("Music", "T", "A", "paused", "300", "16"));
    f.scheduler.advance(0.25);
    f.settle();
    QVERIFY(!f.controller->snapshot.get().isPlaying);
    QCOMPARE(f.controller->snapshot.get().elapsed, 16.0);
    // The refresh returns the same track, so no new track change is reported.
    QCOMPARE(f.trackChanges, 1);
}

void NowPlayingControllerTest::scriptsRunInOrderOffTheMainThread()
{
    Fixture f;
    // Holding keeps the first poll in progress while a command and a second poll queue behind it.
    f.runner.setHolding(true);
    f.runner.answer(goldenPoll, answer("Music", "First", "A"));
    f.controller->refresh();
    f.controller->nextTrack();
    f.controller->refresh();
    QTRY_COMPARE(f.runner.heldCount(), 1);
    // Nothing is applied while the first script still runs.
    QCoreApplication::processEvents();
    // Nothing is applied while the first poll is held, so the snapshot is still the default.
    QCOMPARE(f.controller->snapshot.get(), NowPlayingSnapshot{});

    // Releasing the held script lets the queue move on, so the command becomes the second run.
    f.runner.release();
    QTRY_COMPARE(f.runner.runCount(), 2);
    // Changed before holding ends, so only the last poll reads "Second".
    f.runner.answer(goldenPoll, answer("Music", "Second", "A"));
    f.runner.setHolding(false);
    f.settle();
    QCOMPARE(f.runner.scripts().mid(0, 3), QStringList({goldenPoll, goldenCommand("next track"), goldenPoll}));
    QCOMPARE(f.controller->snapshot.get().title, std::optional<QString>("Second"));
    // overlapped shows no two scripts ran at once; ranOnMainThread shows none ran on the test's
    // main thread.
    QVERIFY(!f.runner.overlapped());
    QVERIFY(!f.runner.ranOnMainThread());
}

void NowPlayingControllerTest::resultsForADestroyedControllerAreDropped()
{
    Fixture f;
    f.runner.setHolding(true);
    f.runner.answer(goldenPoll, answer("Music", "T", "A"));
    f.controller->refresh();
    // playPause queues a command and schedules a delayed refresh, both behind the held poll.
    f.controller->playPause();
    QTRY_COMPARE(f.runner.heldCount(), 1);
    // The controller is destroyed while its poll is still held.
    f.controller.reset();
    f.runner.setHolding(false);
    f.settle();
    f.scheduler.advance(1);
    f.settle();
    // The poll's result is not applied: no track-change callback fires.
    QCOMPARE(f.trackChanges, 0);
    // The held poll and the command ran; the refresh that playPause scheduled did not, even after
    // the clock passed its due time.
    QCOMPARE(f.runner.runCount(), 2); // the delayed refresh did not run
}

void NowPlayingControllerTest::openPlayer_data()
{
    // The fake workspace records launches by the path given at install, prefixed "app:". When both
    // players are installed the first one is launched; when neither is, a URL is opened instead.
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QStringList>("launched");
    QTest::addColumn<QList<QUrl>>("opened");
    QTest::newRow("both") << QStringList{"com.apple.Music", "com.spotify.client"} << QStringList{"app:com.apple.Music"}
                          << QList<QUrl>{};
    QTest::newRow("Spotify only") << QStringList{"com.spotify.client"} << QStringList{"app:com.spotify.client"}
                                  << QList<QUrl>{};
    QTest::newRow("neither") << QStringList{} << QStringList{} << QList<QUrl>{QUrl("music://")};
}

void NowPlayingControllerTest::openPlayer()
{
    QFETCH(QStringList, installed);
    Fixture f;
    for (const QString& id : installed)
        f.workspace.install(id, "app:" + id);
    f.controller->openPlayer();
    QTEST(f.workspace.launched, "launched");
    QTEST(f.workspace.openedUrls, "opened");
}

// ---- Artwork -----------------------------------------------------------------------------------

void NowPlayingControllerTest::musicWithoutArtworkSearchesTheCatalogue()
{
    Fixture f;
    // The temporary file sits in the artwork directory under a fixed name.
    const QString path = f.controller->artworkTempPath();
    QCOMPARE(path, QDir(f.directory.path()).filePath("Nimbrel.artwork.dat"));
    // The script gets the path as a quoted literal; its empty answer means the player has no
    // artwork.
    f.runner.answer(goldenMusicArtwork('"' + path + '"'), "");
    const QUrl search = NowPlayingController::catalogueSearchUrl(catalogue, "T", "A", "Album");
    // The catalogue returns a 100x100 address; the controller asks for the 300x300 one (see
    // catalogueAnswer).
    f.http.serve(search, QByteArray(R"({"results":[{"artworkUrl100":"https://img.test/x/100x100bb.png"}]})"));
    f.http.serve(QUrl("https://img.test/x/300x300bb.png"), encodedImage(300, 300));
    f.startWith(answer("Music", "T", "A"));
    // Same attempt: no retry wait between the empty script answer and the search.
    QCOMPARE(f.http.requested, QList<QUrl>({search, QUrl("https://img.test/x/300x300bb.png")}));
    // Both requests carry an 8 second timeout.
    QCOMPARE(f.http.timeouts, QList<double>({8.0, 8.0}));
    QVERIFY(f.controller->artwork.get().has_value());
    // 300x300 is scaled down to fit 160x160.
    QCOMPARE(f.controller->artwork.get()->size(), QSize(160, 160));
    // One publication moves the token from 0 to 1.
    QCOMPARE(f.controller->artworkToken.get(), 1);
}

void NowPlayingControllerTest::musicArtworkPathIsEscapedAndOtherPathsIgnored()
{
    // A directory whose name holds a quote and a backslash must not break the script.
    QTemporaryDir base;
    // A directory name holding a quote and a backslash.
    const QString hostile = base.filePath("a\"b\\c");
    QVERIFY(QDir().mkpath(hostile));
    // Built by hand instead of through Fixture because the artwork directory must be this unusual
    // one.
    VirtualScheduler scheduler;
    FakeScriptRunner runner;
    ScriptQueue queue(runner);
    FakeNotificationCenter notifications;
    FakeWorkspace workspace;
    FakeHttpClient http;
    NowPlayingController::Options options;
    options.catalogueBase = catalogue;
    options.artworkDirectory = hostile;
    NowPlayingController controller(scheduler, queue, notifications, workspace, http, options);
    const QString path = controller.artworkTempPath();
    QString escaped = path;
    // Backslashes are doubled before quotes are escaped; the other order would double the
    // backslash put in front of each quote. Example: a"b\c becomes a\"b\\c.
    escaped.replace("\\", "\\\\").replace("\"", "\\\"");
    const QString expected = goldenMusicArtwork('"' + escaped + '"');

    // Captured by reference, so the second half of the test can change the path the script
    // reports.
    QString answeredPath = path;
    runner.answer(goldenPoll, answer("Music", "T", "A"));
    // Stands in for the player: it writes a 1000x500 picture to the expected path and answers with
    // a path.
    runner.answerWhen([&](const QString& s) { return s == expected; },
                      [&](const QString&) {
                          QFile file(path);
                          file.open(QIODevice::WriteOnly | QIODevice::Truncate);
                          file.write(encodedImage(1000, 500));
                          return std::optional<QString>(answeredPath);
                      });
    controller.start();
    // Unlike Fixture::settle, this loop does not call sendPostedEvents.
    auto settle = [&] {
        for (int i = 0; i < 6; ++i) {
            QVERIFY(queue.waitForIdle(5000));
            WorkerPool::waitForAllDone(5000);
            QCoreApplication::processEvents();
        }
    };
    settle();
    QVERIFY(runner.scripts().contains(expected));
    QVERIFY(controller.artwork.get().has_value());
    // 1000x500 scaled to fit 160 gives 160x80.
    QCOMPARE(controller.artwork.get()->size(), QSize(160, 80));
    QCOMPARE(controller.artworkToken.get(), 1);
    // The player supplied the picture, so no web request was made.
    QVERIFY(http.requested.isEmpty());

    // An answer naming any other file is not read: the catalogue is searched instead.
    // The named file holds a good picture, so reading it would publish it.
    answeredPath = base.filePath("elsewhere.png");
    QFile elsewhere(answeredPath);
    QVERIFY(elsewhere.open(QIODevice::WriteOnly));
    elsewhere.write(encodedImage(64, 64));
    elsewhere.close();
    // A new title makes a new key, so a new lookup starts.
    runner.answer(goldenPoll, answer("Music", "Other", "A"));
    controller.refresh();
    settle();
    // The token stays at 1 because nothing from the named file is published; the single request is
    // the catalogue search.
    QCOMPARE(controller.artworkToken.get(), 1);
    QCOMPARE(http.requested.size(), 1);
}

void NowPlayingControllerTest::spotifyArtworkAddress_data()
{
    QTest::addColumn<QString>("scriptAnswer");
    QTest::addColumn<QString>("requested");
    QTest::newRow("https") << " https://img.test/a.jpg\n" << "https://img.test/a.jpg";
    QTest::newRow("upper-case http") << "HTTP://img.test/a.jpg" << "http://img.test/a.jpg";
    QTest::newRow("httpx") << "httpx://img.test/a.jpg" << "search";
    QTest::newRow("file") << "file:///etc/passwd" << "search";
    QTest::newRow("not an address") << "no artwork" << "search";
    QTest::newRow("empty") << "" << "search";
}

void NowPlayingControllerTest::spotifyArtworkAddress()
{
    QFETCH(QString, scriptAnswer);
    QFETCH(QString, requested);
    Fixture f;
    f.runner.answer(goldenSpotifyArtwork, scriptAnswer);
    // For search rows this serves an address that is never requested; those rows check only the
    // first request URL.
    f.http.serve(QUrl(requested), encodedImage(300, 300));
    // The empty album makes the search use the artist and title.
    f.startWith(answer("Spotify", "Song", "Band", "playing", "200", "1", ""));
    QCOMPARE(f.http.requested.size(), 1);
    if (requested == "search") {
        QCOMPARE(f.http.requested[0],
                 NowPlayingController::catalogueSearchUrl(catalogue, "Song", "Band", ""));
        return;
    }
    QCOMPARE(f.http.requested[0], QUrl(requested));
    QCOMPARE(f.http.timeouts[0], 8.0);
    QVERIFY(f.controller->artwork.get().has_value());
    QCOMPARE(f.controller->artwork.get()->size(), QSize(160, 160));
    QCOMPARE(f.controller->artworkToken.get(), 1);
}

void NowPlayingControllerTest::failedAttemptsRetryThenClear()
{
    Fixture f;
    const QUrl search = NowPlayingController::catalogueSearchUrl(catalogue, "T", "A", "Album");
    // The search finds nothing and the player script answers empty, so every attempt fails.
    f.http.serve(search, QByteArray(R"({"results": []})"));
    f.runner.answerWhen([](const QString& s) { return s.contains("artwork"); },
                        [](const QString&) { return std::optional<QString>(""); });
    f.startWith(answer("Music", "T", "A"));
    QCOMPARE(f.http.requested.size(), 1);
    // Failed attempts publish nothing, so the token has not moved.
    QCOMPARE(f.controller->artworkToken.get(), 0);

    // The retry comes 1.2 s after a failure: at 1.19 s nothing, at 1.20 s the second search.
    f.scheduler.advance(1.19);
    f.settle();
    QCOMPARE(f.http.requested.size(), 1);
    f.scheduler.advance(0.01);
    f.settle();
    QCOMPARE(f.http.requested.size(), 2);
    QCOMPARE(f.controller->artworkToken.get(), 0);

    f.scheduler.advance(1.2);
    f.settle();
    // After the third failure the artwork is cleared, which moves the token to 1 and leaves no
    // picture.
    QCOMPARE(f.http.requested.size(), 3);
    QCOMPARE(f.controller->artworkToken.get(), 1);
    QCOMPARE(f.controller->artwork.get(), std::nullopt);

    f.scheduler.advance(10);
    f.settle();
    QCOMPARE(f.http.requested.size(), 3); // at most three attempts
}

void NowPlayingControllerTest::retryUsesThePlayerPathNotTheSearch()
{
    Fixture f;
    const QUrl image("https://img.test/broken.jpg");
    // The download succeeds but does not decode, so each attempt fails after fetching.
    f.http.serve(image, QByteArray("not an image"));
    f.runner.answer(goldenSpotifyArtwork, image.toString());
    f.startWith(answer("Spotify", "T", "A"));
    f.scheduler.advance(1.2);
    f.settle();
    f.scheduler.advance(1.2);
    f.settle();
    // Each retry asks the player again and fetches the same address; the catalogue is never
    // searched.
    QCOMPARE(f.http.requested, QList<QUrl>({image, image, image}));
    QCOMPARE(f.runner.scripts().count(goldenSpotifyArtwork), 3);
    // The third failure clears the artwork, moving the token once.
    QCOMPARE(f.controller->artworkToken.get(), 1);
}

void NowPlayingControllerTest::lateResultsForAnotherTrackAreDropped()
{
    Fixture f;
    f.runner.answer(goldenSpotifyArtwork, "https://img.test/a.png");
    f.http.serve(QUrl("https://img.test/a.png"), encodedImage(200, 200));
    // Holding keeps downloads pending, so A's answer arrives only after the track has changed.
    f.http.setHolding(true);
    f.startWith(answer("Spotify", "A", "X"));
    QCOMPARE(f.http.heldCount(), 1);

    f.runner.answer(goldenSpotifyArtwork, "https://img.test/b.png");
    f.http.serve(QUrl("https://img.test/b.png"), encodedImage(100, 50));
    // B's download is held too; releaseAll then lets both finish in one settle.
    f.answerPoll(answer("Spotify", "B", "X"));
    f.http.releaseAll();
    f.settle();
    // Only B's picture was published; A's answer arrived for a track no longer current.
    QCOMPARE(f.controller->artworkToken.get(), 1);
    QCOMPARE(f.controller->artwork.get()->size(), QSize(100, 50));
}

void NowPlayingControllerTest::trackChangeDuringRetryWaitStopsTheRetry()
{
    // Worked times with A found at t: A's retry falls due at t+1.2. B is found at t+0.5, and its
    // retry falls due at t+1.7.
    Fixture f;
    f.runner.answerWhen([](const QString& s) { return s.contains("artwork"); },
                        [](const QString&) { return std::optional<QString>(""); });
    f.startWith(answer("Music", "A", "X"));
    QCOMPARE(f.http.requested.size(), 1);
    f.scheduler.advance(0.5);
    f.answerPoll(answer("Music", "B", "X"));
    // B's first attempt is the second search.
    QCOMPARE(f.http.requested.size(), 2);
    f.scheduler.advance(0.7); // A's retry falls due: its key is no longer current
    f.settle();
    QCOMPARE(f.http.requested.size(), 2);
    f.scheduler.advance(0.5); // B's retry
    f.settle();
    QCOMPARE(f.http.requested.size(), 3);
    QCOMPARE(f.http.requested.last(), NowPlayingController::catalogueSearchUrl(catalogue, "B", "X", "Album"));
}

void NowPlayingControllerTest::emptyPollVoidsLookupsUnderWay()
{
    Fixture f;
    f.runner.answer(goldenSpotifyArtwork, "https://img.test/a.png");
    f.http.serve(QUrl("https://img.test/a.png"), encodedImage(200, 200));
    // A's download is held so the empty poll comes while it is under way.
    f.http.setHolding(true);
    f.startWith(answer("Spotify", "A", "X"));
    // The empty poll clears the artwork, moving the token to 1.
    f.answerPoll(std::nullopt);
    QCOMPARE(f.controller->artworkToken.get(), 1);
    f.http.releaseAll();
    f.settle();
    // A's late picture is dropped, so the token stays 1 and no artwork is shown.
    QCOMPARE(f.controller->artworkToken.get(), 1);
    QCOMPARE(f.controller->artwork.get(), std::nullopt);
}

void NowPlayingControllerTest::catalogueSearchUrl_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("album");
    QTest::addColumn<QString>("expected");
    const QString base = "https://catalogue.test/search?";
    QTest::newRow("album") << "Song" << "Band" << "Record" << base + "term=Band%20Record&entity=album&limit=1";
    QTest::newRow("no album") << "Song" << "Band" << "" << base + "term=Band%20Song&entity=song&limit=1";
    QTest::newRow("no artist") << "Song" << "" << "Record" << base + "term=Record&entity=album&limit=1";
    QTest::newRow("title alone") << "Song" << "" << "" << base + "term=Song&entity=song&limit=1";
    QTest::newRow("plus and ampersand") << "S" << "A+B & C" << "" << base + "term=A%2BB%20%26%20C%20S&entity=song&limit=1";
    QTest::newRow("non-ASCII") << "Été" << "" << "" << base + "term=%C3%89t%C3%A9&entity=song&limit=1";
}

void NowPlayingControllerTest::catalogueSearchUrl()
{
    QFETCH(QString, title);
    QFETCH(QString, artist);
    QFETCH(QString, album);
    const QUrl url = NowPlayingController::catalogueSearchUrl(catalogue, title, artist, album);
    // FullyEncoded makes the comparison cover every escaped byte.
    QTEST(url.toString(QUrl::FullyEncoded), "expected");
}

void NowPlayingControllerTest::catalogueAnswer_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    QTest::newRow("larger picture") << QByteArray(R"({"results":[{"artworkUrl100":"https://i.test/a/100x100bb.jpg"}]})")
                                    << "https://i.test/a/300x300bb.jpg";
    QTest::newRow("no size marker") << QByteArray(R"({"results":[{"artworkUrl100":"https://i.test/a.jpg"}]})")
                                    << "https://i.test/a.jpg";
    QTest::newRow("marker case differs") << QByteArray(R"({"results":[{"artworkUrl100":"http://i.test/100X100BB.jpg"}]})")
                                         << "http://i.test/100X100BB.jpg";
    // Any failure to find a usable address gives nothing; an empty expected string marks those
    // rows.
    QTest::newRow("not an object") << QByteArray(R"([1,2])") << "";
    QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << "";
    QTest::newRow("empty results") << QByteArray(R"({"results":[]})") << "";
    QTest::newRow("results not an array") << QByteArray(R"({"results":{"artworkUrl100":"https://i.test/a"}})") << "";
    QTest::newRow("member missing") << QByteArray(R"({"results":[{"artworkUrl60":"https://i.test/a"}]})") << "";
    QTest::newRow("member not text") << QByteArray(R"({"results":[{"artworkUrl100":42}]})") << "";
    QTest::newRow("file address") << QByteArray(R"({"results":[{"artworkUrl100":"file:///dev/zero"}]})") << "";
    QTest::newRow("data address") << QByteArray(R"({"results":[{"artworkUrl100":"data:image/png;base64,AAAA"}]})")
                                  << "";
    QTest::newRow("relative address") << QByteArray(R"({"results":[{"artworkUrl100":"/a/100x100bb.jpg"}]})") << "";
}

void NowPlayingControllerTest::catalogueAnswer()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    const std::optional<QUrl> url = NowPlayingController::artworkUrlFromCatalogue(body);
    // An empty expected string means no URL must come back.
    QCOMPARE(url.has_value(), !expected.isEmpty());
    if (url)
        QCOMPARE(url->toString(), expected);
}

void NowPlayingControllerTest::thumbnail_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << encodedImage(1000, 500) << QSize(160, 80);
    QTest::newRow("tall") << encodedImage(300, 600) << QSize(80, 160);
    QTest::newRow("small stays") << encodedImage(100, 40) << QSize(100, 40);
    QTest::newRow("orientation applied") << jpegWithOrientation6(400, 200) << QSize(80, 160);
    QTest::newRow("garbage") << QByteArray("\x89PNG garbage", 12) << QSize();
    QTest::newRow("empty") << QByteArray() << QSize();
}

void NowPlayingControllerTest::artworkThatNamesAnotherFileIsNotDecoded()
{
    // Artwork comes from players and from the web: a picture that draws from another file (here
    // a pipe nobody writes to, which would block whoever opens it) is no artwork.
    QTemporaryDir folder;
    // encodeName gives the path in the local file-name encoding that mkfifo expects.
    const QByteArray pipe = QFile::encodeName(folder.filePath(QStringLiteral("pipe")));
    // mkfifo returns 0 on success; the pipe is made with owner-only read and write.
    QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
    // An SVG whose only content is an image drawn from the pipe's path.
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                           "width=\"64\" height=\"64\"><image width=\"64\" height=\"64\" xlink:href=\""
                           + pipe + "\"/></svg>";
    QVERIFY(!ArtworkThumbnail::fromData(svg));
    const QString file = folder.filePath(QStringLiteral("cover.png"));
    QFile written(file);
    QVERIFY(written.open(QIODevice::WriteOnly));
    written.write(svg);
    written.close();
    // The same bytes in a file named .png are still refused, so the name does not decide how the
    // file is read.
    QVERIFY(!ArtworkThumbnail::fromFile(file));
}

void NowPlayingControllerTest::thumbnail()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    const std::optional<QImage> image = ArtworkThumbnail::fromData(bytes);
    // An invalid expected size means no image may come back.
    QCOMPARE(image.has_value(), size.isValid());
    if (image)
        QCOMPARE(image->size(), size);
}

void NowPlayingControllerTest::oneBitArtworkKeepsItsColours()
{
    const QColor red(220, 20, 20), blue(20, 20, 220);
    // A 1000x500 picture, red at one end and blue at the other.
    const std::optional<QImage> image = ArtworkThumbnail::fromData(oneBitPng(1000, 500, red, blue));
    QVERIFY(image);
    QCOMPARE(image->size(), QSize(160, 80));
    // Pixels near the left and right edges of the middle row must keep their colours after
    // scaling; on failure both colour names are printed.
    const QRgb left = image->pixel(2, 40), right = image->pixel(157, 40);
    QVERIFY2(nearColor(left, red) && nearColor(right, blue), qPrintable(QColor(left).name() + " " + QColor(right).name()));
}

// Provides main with a QCoreApplication and no GUI; the moc include is needed because this class
// with Q_OBJECT is declared in the .cpp file.
QTEST_GUILESS_MAIN(NowPlayingControllerTest)
#include "tst_nowplayingcontroller.moc"
