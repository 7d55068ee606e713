// The now-playing controller following a fake MPRIS player through the real notification bridge,
// script host and queue, on a bus of this test's own: how many times a player is asked.

#include "controllers/NowPlayingController.h"
#include "core/VirtualScheduler.h"
#include "platform/PlayerIdentifiers.h"
#include "platform/PlayerScripts.h"
#include "platform/ScriptQueue.h"
#include "platform/fake/FakeHttpClient.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/linux/MprisNotificationBridge.h"
#include "platform/linux/MprisScriptHost.h"
#include "support/DaemonFixture.h"
#include "support/FakeMprisPlayer.h"

#include <QtTest>

#include <atomic>
#include <memory>
#include <vector>

namespace {

/// Counts the polls on their way to the real host.
class CountingRunner : public ScriptRunner {
public:
    explicit CountingRunner(ScriptRunner& inner) : m_inner(inner) {}
    std::optional<QString> run(const QString& source) override
    {
        if (source == PlayerScripts::poll())
            ++polls;
        return m_inner.run(source);
    }
    void cancel() override { m_inner.cancel(); }

    std::atomic<int> polls{0};

private:
    ScriptRunner& m_inner;
};

QVariantMap track(const QString& title)
{
    return {{"xesam:title", title}, {"xesam:artist", QStringList{"Artist"}}, {"mpris:length", qlonglong(200'000'000)}};
}

/// The controller as the program builds it, with time in the test's hands.
struct Following {
    Following()
    {
        observers.push_back(bridge.observe(PlayerIdentifiers::musicNotification, [this] { ++posted; }));
        controller = std::make_unique<NowPlayingController>(scheduler, queue, bridge, workspace, http,
                                                             NowPlayingController::Options{});
    }
    ~Following() { controller.reset(); }

    bool start()
    {
        if (!QTest::qWaitFor([this] { return bridge.isReady(); }, 5000))
            return false;
        controller->start();
        return true;
    }
    QString title() const { return controller->snapshot.get().title.value_or(QString()); }
    /// Lets the scripts queued so far and their results run to the end; the fake player answers
    /// on this thread meanwhile.
    bool settle()
    {
        const bool idle = QTest::qWaitFor([this] { return queue.isIdle(); }, 5000);
        QCoreApplication::processEvents();
        return idle;
    }

    BusConnection hostBus{testBusAddress()};
    BusConnection bridgeBus{testBusAddress()};
    MprisScriptHost host{hostBus.connection, QString()};
    CountingRunner counting{host};
    ScriptQueue queue{counting};
    MprisNotificationBridge bridge{bridgeBus.connection};
    VirtualScheduler scheduler;
    FakeWorkspace workspace;
    FakeHttpClient http;
    std::vector<Subscription> observers;
    int posted = 0;
    std::unique_ptr<NowPlayingController> controller;
};

} // namespace

class MprisNowPlayingTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(m_bus.start(), "dbus-daemon did not start"); }
    void aFloodOfSignalsIsReadTwiceAtMost();
    void volumeAloneAsksNothingAndATrackChangeIsShown();

private:
    StandInBus m_bus;
};

void MprisNowPlayingTest::aFloodOfSignalsIsReadTwiceAtMost()
{
    FakeMprisPlayer player("fakemusic", testBusAddress());
    player.setMetadata(track("T0"));
    QVERIFY(player.claimName());
    Following f;
    QVERIFY(f.start());
    QTRY_COMPARE(f.title(), QString("T0"));
    QVERIFY(f.settle());
    const int before = f.counting.polls;

    // 50 changes of the track in about 100 ms, each its own signal.
    for (int i = 1; i <= 50; ++i) {
        player.setMetadata(track(QStringLiteral("T%1").arg(i)));
        player.emitPropertiesChanged(QVariantMap{{"Metadata", track(QStringLiteral("T%1").arg(i))}});
        QTest::qWait(2);
    }
    QTRY_COMPARE_WITH_TIMEOUT(f.posted, 50, 10000);
    QVERIFY(f.settle());
    QCOMPARE(f.counting.polls - before, 1);
    // The window closes: what came since is read once, and that is the last track.
    f.scheduler.advance(NowPlayingController::notificationWindow);
    QVERIFY(f.settle());
    QTRY_COMPARE(f.title(), QString("T50"));
    f.scheduler.advance(5);
    QVERIFY(f.settle());
    QVERIFY2(f.counting.polls - before <= 2, qPrintable(QString::number(f.counting.polls - before)));
}

void MprisNowPlayingTest::volumeAloneAsksNothingAndATrackChangeIsShown()
{
    FakeMprisPlayer player("fakemusic", testBusAddress());
    player.setMetadata(track("Before"));
    QVERIFY(player.claimName());
    Following f;
    QVERIFY(f.start());
    QTRY_COMPARE(f.title(), QString("Before"));
    QVERIFY(f.settle());
    const int polls = f.counting.polls;

    player.emitPropertiesChanged(QVariantMap{{"Volume", 0.3}});
    player.emitPropertiesChanged(QVariantMap{{"Rate", 1.0}, {"CanGoNext", false}});
    player.setMetadata(track("After"));
    player.emitPropertiesChanged(QVariantMap{{"Metadata", track("After")}});
    // Read at once, without the test moving time: the guard only catches a lost signal.
    QTRY_COMPARE_WITH_TIMEOUT(f.title(), QString("After"), 5000);
    QVERIFY(f.settle());
    QCOMPARE(f.posted, 1);
    QCOMPARE(f.counting.polls - polls, 1);
}

QTEST_GUILESS_MAIN(MprisNowPlayingTest)
#include "tst_mprisnowplaying.moc"
