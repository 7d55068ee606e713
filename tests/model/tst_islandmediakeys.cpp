/*
 * Checks the media-key path from a key press to the sound and backlight back-ends and the HUD.
 * Most rows build an IslandModelFixture, set its fake audio output and brightness, call handle()
 * on the model's volumeBrightness() and compare the writes the fakes recorded with the HUD state
 * that follows. The expected levels move in sixteenths, with the result rounded to a sixteenth and
 * held within 0 to 1. Other checks find the key tap installed only between start() and stop(), or
 * delayed until accessibility trust is granted. The last check drives a real PulseAudio server
 * through PulseIslandFixture.
 */
#include "controllers/VolumeBrightnessController.h"
#include "platform/linux/PulseAudioOutput.h"
#include "support/IslandTestServices.h"
#include "support/PulseAudioServer.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <tuple>
#include <memory>

namespace {

// FakeKeyGrabber::press takes these and returns whether an installed grab caught the key.
const KeyCombination volumeUpKey = KeyCombination::fromKeysym(0x1008FF13);
const KeyCombination volumeDownKey = KeyCombination::fromKeysym(0x1008FF11);
const KeyCombination muteKey = KeyCombination::fromKeysym(0x1008FF12);

using Level = std::optional<float>;
// Fed in as a volume reading to check that the handler treats it like 0.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

/// An island model whose sound output is a real PulseAudio server.
struct PulseIslandFixture : TestSettings {
    // The real output is built from the server address before the body runs, so it exists by the
    // time services point at it.
    explicit PulseIslandFixture(const QByteArray& server) : output(server, 3.0)
    {
        // A copy of the fake services with only the audio output swapped, so the model reads and
        // writes the real server while every other service stays fake.
        IslandServices services = fakes.services();
        services.audioOutput = &output;
        model = std::make_unique<IslandModel>(settings, scheduler, services);
    }
    VirtualScheduler scheduler;
    IslandTestServices fakes;
    PulseAudioOutput output;
    // Held by pointer so it can be built after the swap; as the last member it is also destroyed
    // first, before the output it uses.
    std::unique_ptr<IslandModel> model;
};

} // namespace

// Needed for these enums to serve as QTest data columns and QFETCH types.
Q_DECLARE_METATYPE(MediaKey)
Q_DECLARE_METATYPE(HUDKind)

class IslandMediaKeysTest : public QObject {
    Q_OBJECT
private slots:
    void keyChangesTheBackEndAndShowsTheHUD_data()
    {
        QTest::addColumn<MediaKey>("key");
        // An empty optional here stands for no sound device, and an empty Level stands for a
        // reading that failed; the two lists are the writes the fakes must record, in order.
        QTest::addColumn<std::optional<bool>>("muted");
        QTest::addColumn<Level>("volume");
        QTest::addColumn<Level>("brightness");
        QTest::addColumn<bool>("brightnessWritable");
        QTest::addColumn<QList<bool>>("muteWrites");
        QTest::addColumn<QList<float>>("levelWrites");
        QTest::addColumn<HUDKind>("hudKind");
        QTest::addColumn<double>("hudLevel");

        const auto up = MediaKey::volumeUp;
        const auto down = MediaKey::volumeDown;
        const std::optional<bool> unmuted = false;
        const std::optional<bool> muted = true;
        const Level none;
        const Level half = 0.5f;
        // clang-format off
        QTest::newRow("0.5 up") << up << unmuted << Level(0.5f) << half << true << QList<bool>{} << QList<float>{0.5625f} << HUDKind::volume << 0.5625;
        // 0.03 × 16 = 0.48; a step down gives -0.52, which rounds to -1 and is held at 0, so 0 is
        // written and the HUD shows muted.
        QTest::newRow("0.03 down to silence") << down << unmuted << Level(0.03f) << half << true << QList<bool>{} << QList<float>{0} << HUDKind::muted << 0.0;
        QTest::newRow("0.99 up stops at 1") << up << unmuted << Level(0.99f) << half << true << QList<bool>{} << QList<float>{1} << HUDKind::volume << 1.0;
        // 0.53125 × 16 = 8.5; up gives 9.5, rounded away from zero to 10, that is 0.625; down in
        // the next row gives 7.5 → 8 → 0.5.
        QTest::newRow("halves round away from zero, up") << up << unmuted << Level(0.53125f) << half << true << QList<bool>{} << QList<float>{0.625f} << HUDKind::volume << 0.625;
        QTest::newRow("halves round away from zero, down") << down << unmuted << Level(0.53125f) << half << true << QList<bool>{} << QList<float>{0.5f} << HUDKind::volume << 0.5;
        QTest::newRow("up while muted unmutes first") << up << muted << Level(0.5f) << half << true << QList<bool>{false} << QList<float>{0.5625f} << HUDKind::volume << 0.5625;
        // Lowering writes no mute change; the HUD still shows the volume kind with the lowered
        // level.
        QTest::newRow("down while muted stays muted") << down << muted << Level(0.5f) << half << true << QList<bool>{} << QList<float>{0.4375f} << HUDKind::volume << 0.4375;
        // Already at 1, so the level would not change and nothing is written, yet the HUD still
        // shows.
        QTest::newRow("up at full writes nothing") << up << unmuted << Level(1.0f) << half << true << QList<bool>{} << QList<float>{} << HUDKind::volume << 1.0;
        QTest::newRow("down from full") << down << unmuted << Level(1.0f) << half << true << QList<bool>{} << QList<float>{0.9375f} << HUDKind::volume << 0.9375;
        // A failed reading is stepped from 0 for the HUD (0.0625) but nothing is written; down
        // from 0 shows muted at 0.
        QTest::newRow("unreadable volume up writes nothing") << up << unmuted << none << half << true << QList<bool>{} << QList<float>{} << HUDKind::volume << 0.0625;
        QTest::newRow("unreadable volume down") << down << unmuted << none << half << true << QList<bool>{} << QList<float>{} << HUDKind::muted << 0.0;
        QTest::newRow("NaN volume counts as 0") << up << unmuted << Level(notANumber) << half << true << QList<bool>{} << QList<float>{0.0625f} << HUDKind::volume << 0.0625;
        // With no device at all, the key still shows a volume HUD.
        QTest::newRow("no sound device at all") << up << std::optional<bool>() << none << half << true << QList<bool>{} << QList<float>{} << HUDKind::volume << 0.0625;
        QTest::newRow("mute while unmuted") << MediaKey::mute << unmuted << Level(0.5f) << half << true << QList<bool>{true} << QList<float>{} << HUDKind::muted << 0.5;
        QTest::newRow("mute while muted") << MediaKey::mute << muted << Level(0.5f) << half << true << QList<bool>{false} << QList<float>{} << HUDKind::volume << 0.5;
        QTest::newRow("mute with unreadable volume") << MediaKey::mute << unmuted << none << half << true << QList<bool>{true} << QList<float>{} << HUDKind::muted << 0.0;
        QTest::newRow("brightness up") << MediaKey::brightnessUp << unmuted << half << half << true << QList<bool>{} << QList<float>{0.5625f} << HUDKind::brightness << 0.5625;
        QTest::newRow("brightness 0.03 down") << MediaKey::brightnessDown << unmuted << half << Level(0.03f) << true << QList<bool>{} << QList<float>{0} << HUDKind::brightness << 0.0;
        QTest::newRow("brightness 0.99 up") << MediaKey::brightnessUp << unmuted << half << Level(0.99f) << true << QList<bool>{} << QList<float>{1} << HUDKind::brightness << 1.0;
        QTest::newRow("no brightness back-end") << MediaKey::brightnessUp << unmuted << half << none << false << QList<bool>{} << QList<float>{} << HUDKind::brightness << 0.0625;
        QTest::newRow("unreadable brightness writes nothing") << MediaKey::brightnessUp << unmuted << half << none << true << QList<bool>{} << QList<float>{} << HUDKind::brightness << 0.0625;
        // Without a writer the HUD shows the stepped level, 0.4375, though the backlight is never
        // written.
        QTest::newRow("brightness without a writer") << MediaKey::brightnessDown << unmuted << half << half << false << QList<bool>{} << QList<float>{} << HUDKind::brightness << 0.4375;
        // clang-format on
    }
    void keyChangesTheBackEndAndShowsTheHUD()
    {
        QFETCH(MediaKey, key);
        QFETCH(std::optional<bool>, muted);
        QFETCH(Level, volume);
        QFETCH(Level, brightness);
        QFETCH(bool, brightnessWritable);
        QFETCH(QList<bool>, muteWrites);
        QFETCH(QList<float>, levelWrites);
        QFETCH(HUDKind, hudKind);
        QFETCH(double, hudLevel);

        // Each row gets a fresh model and fakes, so write lists start empty.
        IslandModelFixture island;
        FakeAudioOutput& audio = island.fakes.audioOutput;
        FakeBrightness& backlight = island.fakes.brightness;
        audio.muted = muted;
        audio.volume = volume;
        backlight.level = brightness;
        backlight.writable = brightnessWritable;

        island.model.volumeBrightness().handle(key);

        const bool brightnessKey = key == MediaKey::brightnessUp || key == MediaKey::brightnessDown;
        QCOMPARE(audio.muteWrites, muteWrites);
        // The back-end a key targets must record the expected writes, and the other back-end none.
        QCOMPARE(brightnessKey ? backlight.writes : audio.volumeWrites, levelWrites);
        QCOMPARE(brightnessKey ? audio.volumeWrites : backlight.writes, QList<float>{});
        // Every row, even those that write nothing, ends with a HUD shown.
        QVERIFY(island.model.hud().has_value());
        QCOMPARE(island.model.hud()->kind, hudKind);
        QCOMPARE(island.model.hud()->level, hudLevel);
    }

    void brightnessKeysWalkACoarseBacklightToBothEnds_data()
    {
        QTest::addColumn<qint64>("steps");
        // The step counts run coarser and finer than sixteenths; at 120000 steps each press moves
        // one sixteenth, so sixteen presses reach each end.
        for (qint64 steps : {1, 7, 10, 15, 255, 120000})
            QTest::addRow("%lld steps", steps) << steps;
    }
    void brightnessKeysWalkACoarseBacklightToBothEnds()
    {
        QFETCH(qint64, steps);
        IslandModelFixture island;
        FakeBrightness& backlight = island.fakes.brightness;
        backlight.steps = steps;
        backlight.level = 0.0f;

        // Every press moves at least one hardware step until the end, and the indicator shows the
        // step the backlight is on; the whole range never takes more than sixteen presses.
        for (const auto& [key, direction, end] : {std::tuple{MediaKey::brightnessUp, 1, 1.0f},
                                                  std::tuple{MediaKey::brightnessDown, -1, 0.0f}}) {
            int presses = 0;
            while (*backlight.level != end) {
                // Converts the level to the hardware step it sits on: with 7 steps, 0.5625 × 7 =
                // 3.9375 → step 4.
                const qint64 before = std::llround(double(*backlight.level) * double(steps));
                island.model.volumeBrightness().handle(key);
                const qint64 after = std::llround(double(*backlight.level) * double(steps));
                // Must move at least one hardware step in the key's direction, so a coarse
                // backlight can never stall between sixteenths.
                QVERIFY2((after - before) * direction >= 1,
                         qPrintable(QString("stuck at step %1 of %2").arg(before).arg(steps)));
                QCOMPARE(island.model.hud()->kind, HUDKind::brightness);
                QCOMPARE(island.model.hud()->level, double(*backlight.level));
                // Bounds the loop too, so a level that never reaches the end fails rather than
                // spinning forever.
                QVERIFY2(++presses <= 16, "more presses than sixteenths");
            }
            // At the end a further press stays there.
            island.model.volumeBrightness().handle(key);
            QCOMPARE(*backlight.level, end);
            QCOMPARE(island.model.hud()->level, double(end));
        }
    }

    void theTapIsWiredToTheHandlerFromStartToStop()
    {
        IslandModelFixture island;
        QVERIFY(!island.model.mediaKeys().isInstalled()); // built, nothing caught yet
        // Before start() no grab is active, so the press is not caught.
        QVERIFY(!island.fakes.keyGrabber.press(volumeUpKey));

        island.model.start();
        QVERIFY(island.model.mediaKeys().isInstalled());
        QVERIFY(island.fakes.keyGrabber.press(volumeUpKey));
        QCOMPARE(island.fakes.audioOutput.volumeWrites, QList<float>{0.5625f});
        QCOMPARE(island.model.hud(), std::optional<HUDState>(HUDState{HUDKind::volume, 0.5625}));

        island.model.stop();
        QVERIFY(!island.model.mediaKeys().isInstalled());
        // stop() must release every grab it took.
        QCOMPARE(island.fakes.keyGrabber.activeGrabs(), 0);
        QVERIFY(!island.fakes.keyGrabber.press(volumeUpKey));
    }

    void withoutTrustTheModelWaitsForTheGrant()
    {
        IslandModelFixture island;
        // Without trust, start() watches for the grant instead of installing the tap.
        island.fakes.accessibilityTrust.setTrusted(false);
        island.model.start();
        QVERIFY(!island.model.mediaKeys().isInstalled());
        QVERIFY(island.model.mediaKeys().isObservingGrant());

        // The grant alone installs the tap; start() is not called again.
        island.fakes.accessibilityTrust.grant();
        QVERIFY(island.fakes.keyGrabber.press(muteKey));
        QCOMPARE(island.fakes.audioOutput.muteWrites, QList<bool>{true});

        island.model.stop();
        QVERIFY(!island.model.mediaKeys().isObservingGrant());
        QCOMPARE(island.fakes.keyGrabber.activeGrabs(), 0);
    }

    void keysDriveARealSoundServer()
    {
        if (!PulseAudioServer::isInstalled())
            QSKIP("pulseaudio or pactl is not installed");
        PulseAudioServer server;
        QVERIFY2(server.start(), qPrintable(server.log()));
        PulseIslandFixture island(server.address());
        island.model->start();
        FakeKeyGrabber& keys = island.fakes.keyGrabber;

        // 32768 is half of 65536, PulseAudio's normal volume; one step up gives 0.5625 × 65536 =
        // 36864 on both channels.
        QVERIFY(server.pactl({"set-sink-volume", "qh_test", "32768"}));
        QVERIFY(keys.press(volumeUpKey));
        QCOMPARE(server.channelVolumes(), (QList<int>{36864, 36864}));
        QCOMPARE(island.model->hud(), std::optional<HUDState>(HUDState{HUDKind::volume, 0.5625}));

        // One step down from 0.03 rounds to 0, so both channels become 0 and the HUD shows muted.
        QVERIFY(server.pactl({"set-sink-volume", "qh_test", "1966"})); // 0.03
        QVERIFY(keys.press(volumeDownKey));
        QCOMPARE(server.channelVolumes(), (QList<int>{0, 0}));
        QCOMPARE(island.model->hud()->kind, HUDKind::muted);

        // Mute toggles: the first press mutes the sink, the second unmutes it and the HUD goes
        // back to volume.
        QVERIFY(keys.press(muteKey));
        QCOMPARE(server.muted(), std::optional<bool>(true));
        QCOMPARE(island.model->hud()->kind, HUDKind::muted);
        QVERIFY(keys.press(muteKey));
        QCOMPARE(server.muted(), std::optional<bool>(false));
        QCOMPARE(island.model->hud()->kind, HUDKind::volume);

        // Volume up while muted unmutes first, then raises by one step.
        QVERIFY(server.pactl({"set-sink-mute", "qh_test", "1"}));
        QVERIFY(server.pactl({"set-sink-volume", "qh_test", "32768"}));
        QVERIFY(keys.press(volumeUpKey));
        QCOMPARE(server.muted(), std::optional<bool>(false));
        QCOMPARE(server.channelVolumes(), (QList<int>{36864, 36864}));

        // A boosted volume is never lowered by volume up.
        QVERIFY(server.pactl({"set-sink-volume", "qh_test", "98304"}));
        QVERIFY(keys.press(volumeUpKey));
        QCOMPARE(server.channelVolumes(), (QList<int>{98304, 98304}));
        QCOMPARE(island.model->hud(), std::optional<HUDState>(HUDState{HUDKind::volume, 1.0}));
    }
};

// Creates only a core application, since this test shows no widgets.
QTEST_GUILESS_MAIN(IslandMediaKeysTest)
#include "tst_islandmediakeys.moc"
