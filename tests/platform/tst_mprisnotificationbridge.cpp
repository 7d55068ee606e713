#include "platform/PlayerIdentifiers.h"
#include "platform/linux/MprisNames.h"
#include "platform/linux/MprisNotificationBridge.h"
#include "support/DaemonFixture.h"
#include "support/FakeMprisPlayer.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

using namespace MprisNames;
const QString spotifyPosted = PlayerIdentifiers::spotifyNotification;
const QString musicPosted = PlayerIdentifiers::musicNotification;

/// A bridge on its own connection that counts what it posts.
struct Bridge {
    Bridge()
    {
        for (const QString& notification : {spotifyPosted, musicPosted, PlayerIdentifiers::iTunesNotification})
            observers.push_back(bridge.observe(notification, [this, notification] { posted.append(notification); }));
    }
    bool waitReady() { return QTest::qWaitFor([this] { return bridge.isReady(); }, 5000); }

    BusConnection bus{testBusAddress()};
    MprisNotificationBridge bridge{bus.connection};
    std::vector<Subscription> observers;
    QStringList posted;
};

/// Makes sure a signal sent earlier from `connection` has been routed by the bus: the bus
/// handles one connection's messages in order, so its reply to a later call comes after.
void flush(QDBusConnection connection)
{
    connection.call(QDBusMessage::createMethodCall(busService, busPath, busService, "GetId"));
}

} // namespace

class MprisNotificationBridgeTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void playerSignalsPostByPlayer();
    void playersComingAndGoingPost();
    void signalsFromNonOwnersAreIgnored();
    void onlyChangesOfWhatPlaysPost();
    void removedObserversAreNotCalled();

private:
    StandInBus m_bus;
};

void MprisNotificationBridgeTest::initTestCase() { QVERIFY2(m_bus.start(), "dbus-daemon did not start"); }

void MprisNotificationBridgeTest::playerSignalsPostByPlayer()
{
    // Players that were already there when the bridge started are known through the bus.
    FakeMprisPlayer spotify("spotify", testBusAddress());
    FakeMprisPlayer music("fakemusic", testBusAddress());
    QVERIFY(spotify.claimName());
    QVERIFY(music.claimName());
    Bridge b;
    QVERIFY(b.waitReady());

    spotify.emitPropertiesChanged();
    QTRY_COMPARE(b.posted, QStringList{spotifyPosted});
    music.emitPropertiesChanged();
    QTRY_COMPARE(b.posted, QStringList({spotifyPosted, musicPosted}));
    music.emitSeeked(5'000'000);
    QTRY_COMPARE(b.posted.size(), 3);
    QCOMPARE(b.posted.last(), musicPosted);

    // Changes of the root interface (identity, fullscreen) say nothing about what plays.
    music.emitPropertiesChanged(rootInterface);
    flush(music.connection());
    spotify.emitSeeked(0);
    QTRY_COMPARE(b.posted.size(), 4);
    QCOMPARE(b.posted.last(), spotifyPosted);
}

void MprisNotificationBridgeTest::playersComingAndGoingPost()
{
    Bridge b;
    QVERIFY(b.waitReady());
    FakeMprisPlayer spotify("spotify", testBusAddress());
    QVERIFY(spotify.claimName());
    QTRY_COMPARE(b.posted, QStringList{spotifyPosted});
    FakeMprisPlayer music("fakemusic", testBusAddress());
    QVERIFY(music.claimName());
    QTRY_COMPARE(b.posted, QStringList({spotifyPosted, musicPosted}));
    // A player that arrived after the start is believed too.
    music.emitPropertiesChanged();
    QTRY_COMPARE(b.posted.size(), 3);
    spotify.releaseName();
    QTRY_COMPARE(b.posted.size(), 4);
    QCOMPARE(b.posted.last(), spotifyPosted);
    // Once it gave up the name, its connection's signals no longer count.
    spotify.emitPropertiesChanged();
    flush(spotify.connection());
    music.emitSeeked(0);
    QTRY_COMPARE(b.posted.size(), 5);
    QCOMPARE(b.posted.last(), musicPosted);
}

void MprisNotificationBridgeTest::signalsFromNonOwnersAreIgnored()
{
    FakeMprisPlayer music("fakemusic", testBusAddress());
    QVERIFY(music.claimName());
    Bridge b;
    QVERIFY(b.waitReady());

    // Another program emits the player's signals on the player's path without owning a name.
    {
        BusConnection spooferConnection{testBusAddress()};
        QDBusConnection& spoofer = spooferConnection.connection;
        QDBusMessage changed = QDBusMessage::createSignal(mprisPath, propertiesInterface, "PropertiesChanged");
        changed << playerInterface << QVariantMap{{"PlaybackStatus", "Playing"}} << QStringList();
        spoofer.send(changed);
        QDBusMessage seeked = QDBusMessage::createSignal(mprisPath, playerInterface, "Seeked");
        seeked << qlonglong(1);
        spoofer.send(seeked);
        // A forged name-owner change not sent by the bus.
        QDBusMessage owner = QDBusMessage::createSignal(busPath, busService, "NameOwnerChanged");
        owner << spotifyBusName << QString() << spoofer.baseService();
        spoofer.send(owner);
        flush(spoofer);
    }

    music.emitPropertiesChanged();
    QTRY_COMPARE(b.posted.size(), 1);
    QCOMPARE(b.posted, QStringList{musicPosted});
}

void MprisNotificationBridgeTest::onlyChangesOfWhatPlaysPost()
{
    FakeMprisPlayer music("fakemusic", testBusAddress());
    QVERIFY(music.claimName());
    Bridge b;
    QVERIFY(b.waitReady());

    const QVariantMap trackA{{"xesam:title", "A"}, {"xesam:artist", QStringList{"X", "Y"}},
                             {"mpris:trackid", QVariant::fromValue(QDBusObjectPath("/t/1"))},
                             {"mpris:length", qlonglong(1'000'000)}};
    QVariantMap trackB = trackA;
    trackB.insert("xesam:title", "B");
    const struct {
        const char* what;
        QVariantMap changed;
        QStringList invalidated;
        bool posts;
    } steps[] = {
        {"volume alone", {{"Volume", 0.5}}, {}, false},
        {"rate and capabilities", {{"Rate", 1.0}, {"CanGoNext", true}, {"CanSeek", false}}, {}, false},
        {"status", {{"PlaybackStatus", "Paused"}}, {}, true},
        {"the same status again", {{"PlaybackStatus", "Paused"}}, {}, false},
        {"same status with a volume", {{"PlaybackStatus", "Paused"}, {"Volume", 1.0}}, {}, false},
        {"metadata", {{"Metadata", trackA}}, {}, true},
        {"the same metadata re-sent", {{"Metadata", trackA}, {"PlaybackStatus", "Paused"}}, {}, false},
        {"metadata of another track", {{"Metadata", trackB}}, {}, true},
        {"metadata invalidated", {}, {"Metadata"}, true},
        {"metadata sent after it was invalidated", {{"Metadata", trackB}}, {}, true},
        {"volume invalidated", {}, {"Volume"}, false},
        {"status changed back", {{"PlaybackStatus", "Playing"}}, {}, true},
    };
    int expected = 0;
    for (const auto& step : steps) {
        music.emitPropertiesChanged(step.changed, step.invalidated);
        expected += step.posts ? 1 : 0;
        // A position jump always counts: it marks where the step's own post would be.
        music.emitSeeked(0);
        ++expected;
        QTRY_COMPARE_WITH_TIMEOUT(b.posted.size(), expected, 5000);
        QVERIFY2(b.posted.size() == expected, step.what);
    }
    QVERIFY(b.posted.size() == b.posted.count(musicPosted));

    // A player that comes back under the same name is listened to afresh.
    music.releaseName();
    QTRY_COMPARE(b.posted.size(), expected + 1);
    QVERIFY(music.claimName());
    QTRY_COMPARE(b.posted.size(), expected + 2);
    music.emitPropertiesChanged(QVariantMap{{"PlaybackStatus", "Playing"}});
    QTRY_COMPARE(b.posted.size(), expected + 3);
}

void MprisNotificationBridgeTest::removedObserversAreNotCalled()
{
    FakeMprisPlayer music("fakemusic", testBusAddress());
    QVERIFY(music.claimName());
    Bridge b;
    QVERIFY(b.waitReady());
    int other = 0;
    const Subscription kept = b.bridge.observe(musicPosted, [&other] { ++other; });
    b.observers.clear();
    music.emitPropertiesChanged();
    QTRY_COMPARE(other, 1);
    QVERIFY(b.posted.isEmpty());
}

QTEST_GUILESS_MAIN(MprisNotificationBridgeTest)
#include "tst_mprisnotificationbridge.moc"
