// The island model's wiring of the now-playing controller.

#include "controllers/NowPlayingController.h"
#include "platform/PlayerScripts.h"
#include "support/IslandTestServices.h"

#include <QtTest>

namespace {

// Builds a seven-line reply in the shape the poll script returns: player, title, artist, an empty
// field, the state, and two numbers.
QString track(const QString& title, const QString& artist)
{
    return QStringList{"Spotify", title, artist, "", "playing", "200", "5"}.join('\n');
}

/// Lets queued scripts and their main-thread results run.
void settle(IslandModelFixture& f)
{
    // One wait may not be enough, since a script's main-thread result can queue more work. Each of
    // the four rounds drains the queue and then delivers queued events.
    for (int i = 0; i < 4; ++i) {
        QVERIFY(f.fakes.playerScripts.waitForIdle(5000));
        QCoreApplication::processEvents();
    }
}

} // namespace

class IslandModelNowPlayingTest : public QObject {
    Q_OBJECT

private slots:
    // Construction alone runs no script. After start, three notification observers are registered
    // and the first script run is the poll.
    void startPollsAndStopRemovesObservers()
    {
        IslandModelFixture f;
        QCOMPARE(f.fakes.playerNotifications.observerCount(), 0);
        QCOMPARE(f.fakes.playerRunner.runCount(), 0); // built, not started
        f.model.start();
        settle(f);
        QCOMPARE(f.fakes.playerNotifications.observerCount(), 3);
        QCOMPARE(f.fakes.playerRunner.scripts().value(0), PlayerScripts::poll());
        f.model.stop();
        QCOMPARE(f.fakes.playerNotifications.observerCount(), 0);
    }

    void mediaFollowsTheSnapshotWithASpring()
    {
        IslandModelFixture f;
        QList<std::optional<Spring>> springs;
        QList<bool> values;
        // subscribeLater reports changes only. Each change records whether the current Transaction
        // is a Spring, and with what values.
        auto subscription = f.model.hasMedia.subscribeLater([&](bool present) {
            values.append(present);
            const auto& animation = Transaction::current();
            springs.append(std::holds_alternative<Spring>(animation) ? std::optional(std::get<Spring>(animation))
                                                                      : std::nullopt);
        });
        f.fakes.playerRunner.answer(PlayerScripts::poll(), track("Song", "Band"));
        f.model.start();
        settle(f);
        QCOMPARE(values, QList<bool>{true});
        QCOMPARE(springs.size(), 1);
        // The appearance is animated with Spring{0.5, 0.8, 0}.
        QCOMPARE(springs[0], std::optional(Spring{0.5, 0.8, 0}));

        // The same presence again is not told twice; an empty answer takes it away.
        f.fakes.playerNotifications.post("com.spotify.client.PlaybackStateChanged");
        settle(f);
        QCOMPARE(values, QList<bool>{true});
        f.fakes.playerRunner.answer(PlayerScripts::poll(), QString());
        // Advancing by notificationWindow keeps the next post from being grouped with the earlier
        // one.
        f.scheduler.advance(NowPlayingController::notificationWindow); // a notification of its own
        f.fakes.playerNotifications.post("com.spotify.client.PlaybackStateChanged");
        settle(f);
        QCOMPARE(values, QList<bool>({true, false}));
    }

    void newTrackPeeksWhenTheSettingIsOn_data()
    {
        QTest::addColumn<bool>("showSongPeek");
        QTest::addColumn<IslandState>("state");
        QTest::newRow("on") << true << IslandState::peek;
        QTest::newRow("off") << false << IslandState::idle;
    }

    // A new track puts the island in peek only when showSongPeek is on. It is back to idle after
    // 60 s either way, and a repeat notification for the same track leaves it idle.
    void newTrackPeeksWhenTheSettingIsOn()
    {
        QFETCH(bool, showSongPeek);
        IslandModelFixture f;
        f.settings.showSongPeek = showSongPeek;
        f.fakes.playerRunner.answer(PlayerScripts::poll(), track("Song", "Band"));
        f.model.start();
        settle(f);
        QTEST(f.model.state(), "state");
        f.scheduler.advance(60);
        QCOMPARE(f.model.state(), IslandState::idle);
        // The same track again does not peek.
        f.fakes.playerNotifications.post("com.apple.Music.playerInfo");
        settle(f);
        QCOMPARE(f.model.state(), IslandState::idle);
    }
};

QTEST_MAIN(IslandModelNowPlayingTest)
#include "tst_islandmodel_nowplaying.moc"
