/*
 * Exercises PulseAudioOutput against a private pulseaudio server that init starts afresh for every
 * test function and cleanup destroys, so no sink state carries from one case to the next. Each
 * case first shapes the sink "qh_test" through pactl, then builds its own PulseAudioOutput from
 * the server's address and a timeout in seconds, and checks reads and writes against what the
 * server reports. The cases cover reading and writing volume, mute, a vanished sink, a paused
 * server, and reconnecting once a killed server is started again.
 */
#include "platform/linux/PulseAudioOutput.h"
#include "support/PulseAudioServer.h"

#include <QElapsedTimer>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {
// Generous for the functional cases (a fresh connection under the sanitizers); the bound itself
// is checked with the production value.
constexpr double relaxedTimeout = 3.0;
// Matches the 150 ms per call that stalledServerFailsWithinTheBound budgets in its elapsed-time
// check.
constexpr double productionTimeout = 0.15;
} // namespace

class PulseAudioOutputTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Skipping rather than failing keeps machines without the tools green; cleanup still runs
        // and resets an empty pointer.
        if (!PulseAudioServer::isInstalled())
            QSKIP("pulseaudio or pactl is not installed");
        m_server = std::make_unique<PulseAudioServer>();
        QVERIFY2(m_server->start(), qPrintable(m_server->log()));
    }
    void cleanup() { m_server.reset(); }

    void readsWhatTheServerHolds_data()
    {
        QTest::addColumn<QStringList>("channels");
        QTest::addColumn<float>("expected");
        // Raw volumes use 65536 as full, so 32768 reads as 0.5; with two channels the louder one
        // sets the level (49152 / 65536 = 0.75), and a boosted 98304 is capped to read as 1.0.
        QTest::newRow("half") << QStringList{"32768"} << 0.5f;
        QTest::newRow("silent") << QStringList{"0"} << 0.0f;
        QTest::newRow("loudest channel counts") << QStringList{"16384", "49152"} << 0.75f;
        QTest::newRow("boosted reads as full") << QStringList{"98304"} << 1.0f;
    }
    void readsWhatTheServerHolds()
    {
        QFETCH(QStringList, channels);
        QFETCH(float, expected);
        QVERIFY(m_server->pactl(QStringList{"set-sink-volume", "qh_test"} + channels));
        PulseAudioOutput output(m_server->address(), relaxedTimeout);
        // A fresh output per row means the read cannot come from an earlier connection's cached
        // state.
        QCOMPARE(output.outputVolume(), std::optional<float>(expected));
    }

    void writesClampedLevelsKeepingTheBalance_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<float>("level");
        QTest::addColumn<QList<int>>("after");
        // Expected lists always have two entries because a single value in set-sink-volume applies
        // to every channel of the sink; 0.5625 × 65536 = 36864.
        QTest::newRow("one step up from half") << QStringList{"32768"} << 0.5625f << QList<int>{36864, 36864};
        QTest::newRow("above 1 writes 1") << QStringList{"32768"} << 1.0625f << QList<int>{65536, 65536};
        QTest::newRow("below 0 writes 0") << QStringList{"32768"} << -0.0625f << QList<int>{0, 0};
        QTest::newRow("NaN writes 0") << QStringList{"32768"} << std::numeric_limits<float>::quiet_NaN()
                                      << QList<int>{0, 0};
        // The loudest channel is scaled to the level and the others keep their ratio: 32768 →
        // 65536 doubles 16384 → 32768. From silence there is no ratio, so 0.25 puts every channel
        // at 16384.
        QTest::newRow("balance kept") << QStringList{"32768", "16384"} << 1.0f << QList<int>{65536, 32768};
        QTest::newRow("from silence") << QStringList{"0"} << 0.25f << QList<int>{16384, 16384};
    }
    void writesClampedLevelsKeepingTheBalance()
    {
        QFETCH(QStringList, before);
        QFETCH(float, level);
        QFETCH(QList<int>, after);
        QVERIFY(m_server->pactl(QStringList{"set-sink-volume", "qh_test"} + before));
        PulseAudioOutput output(m_server->address(), relaxedTimeout);
        QVERIFY(output.setOutputVolume(level));
        QCOMPARE(m_server->channelVolumes(), after);
    }

    void muteFollowsTheServer()
    {
        PulseAudioOutput output(m_server->address(), relaxedTimeout);
        QCOMPARE(output.isOutputMuted(), std::optional<bool>(false));
        QVERIFY(output.setOutputMuted(true));
        QCOMPARE(m_server->muted(), std::optional<bool>(true));
        QCOMPARE(output.isOutputMuted(), std::optional<bool>(true));
        // Unmuted behind the output's back; the next read must reflect the server rather than the
        // value just written.
        QVERIFY(m_server->pactl({"set-sink-mute", "qh_test", "0"}));
        QCOMPARE(output.isOutputMuted(), std::optional<bool>(false));
    }

    void noDefaultSinkMeansNoDevice()
    {
        PulseAudioOutput output(m_server->address(), relaxedTimeout);
        QVERIFY(output.outputVolume());
        // Unloading the null-sink module removes the only sink, so every call afterwards has no
        // device and must fail or report nothing.
        QVERIFY(m_server->pactl({"unload-module", "module-null-sink"}));
        QCOMPARE(output.outputVolume(), std::nullopt);
        QCOMPARE(output.isOutputMuted(), std::nullopt);
        QVERIFY(!output.setOutputVolume(0.5f));
        QVERIFY(!output.setOutputMuted(true));
    }

    void stalledServerFailsWithinTheBound()
    {
        PulseAudioOutput output(m_server->address(), productionTimeout);
        // Connect first (a cold start may take longer than one bound under the sanitizers).
        QTRY_VERIFY(output.outputVolume().has_value());
        // With the server stalled rather than gone, each call can only end by timing out.
        m_server->pause();
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(output.outputVolume(), std::nullopt);
        QCOMPARE(output.isOutputMuted(), std::nullopt);
        QVERIFY(!output.setOutputVolume(0.5f));
        QVERIFY(!output.setOutputMuted(true));
        // Four calls, each bounded; well under what a hang would take.
        QVERIFY2(clock.elapsed() < 4 * 150 + 400, qPrintable(QString::number(clock.elapsed())));
        m_server->resume();
        // After resume the same output must recover without being rebuilt.
        QTRY_VERIFY(output.outputVolume().has_value());
    }

    void reconnectsAfterTheServerCameBack()
    {
        PulseAudioOutput output(m_server->address(), relaxedTimeout);
        QVERIFY(output.setOutputVolume(0.5f));
        // Killing the server drops the connection the output holds, so both following calls fail.
        m_server->kill();
        QCOMPARE(output.outputVolume(), std::nullopt);
        QVERIFY(!output.setOutputMuted(true));

        // The same server started again at the same socket: the next call connects anew.
        QVERIFY2(m_server->start(), qPrintable(m_server->log()));
        QVERIFY(m_server->pactl({"set-sink-volume", "qh_test", "16384"}));
        QCOMPARE(output.outputVolume(), std::optional<float>(0.25f));
        QVERIFY(output.setOutputMuted(true));
        QCOMPARE(m_server->muted(), std::optional<bool>(true));

        // A socket path that cannot exist checks that a connection never made fails the same way
        // as one lost.
        PulseAudioOutput nowhere("unix:/nonexistent/native", productionTimeout);
        QCOMPARE(nowhere.outputVolume(), std::nullopt);
        QVERIFY(!nowhere.setOutputVolume(0.5f));
    }

private:
    // Owned here; reset in cleanup stops the server before the next test function starts another.
    std::unique_ptr<PulseAudioServer> m_server;
};

QTEST_GUILESS_MAIN(PulseAudioOutputTest)
#include "tst_pulseaudiooutput.moc"
