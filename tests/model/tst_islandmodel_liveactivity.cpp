/*
 * Tests how the island model connects the battery, lock, Bluetooth and hotkey services to what it
 * shows. Each test builds an IslandModelFixture whose fakes stand in for the outside world and
 * whose VirtualScheduler is moved on by hand. `advance` moves virtual time and `runDue` runs only
 * work that is already due. `start` must be called before any watcher or key grab is active, and
 * `stop` undoes all of them. Settings are assigned directly, and the tests read the hotkey
 * controller or the grabber right after each assignment.
 */
#include "controllers/BatteryController.h"
#include "controllers/HotkeyController.h"
#include "controllers/LiveActivityMonitor.h"
#include "support/IslandTestServices.h"

#include <QTest>

namespace {
// Key codes passed to KeyCombination::fromKeycode to build the expected grabbed shortcut: kXSpace
// for the default, kXK after the key code becomes 40.
constexpr uint8_t kXSpace = 65;
constexpr uint8_t kXK = 45;

// Builds a one-entry power-source list as the fake power source reports it. Current Capacity is
// measured against 100, and `ac` picks the state string.
QList<QVariantMap> battery(int percent, bool ac)
{
    return {{{"Type", "InternalBattery"},
             {"Current Capacity", percent},
             {"Max Capacity", 100},
             {"Power Source State", ac ? "AC Power" : "Battery Power"}}};
}

// Shorthand for the activity the model currently shows, if any.
std::optional<LiveActivity> shown(IslandModelFixture& f) { return f.model.activity(); }
} // namespace

class TestIslandModelLiveActivity : public QObject {
    Q_OBJECT

private slots:
    // Nothing is watched or grabbed at construction. start() turns on all four, and stop() turns
    // all four off again.
    void startAndStopFollowTheOutsideWorld()
    {
        IslandModelFixture f;
        QVERIFY(!f.fakes.screenLock.isWatching());
        QVERIFY(!f.fakes.bluetooth.isWatching());
        QVERIFY(!f.fakes.powerSource.isWatching());
        QCOMPARE(f.fakes.keyGrabber.isGrabbed(KeyCombination::fromKeycode(kXSpace, KeyModifier::alt)), false);

        f.model.start();
        QVERIFY(f.fakes.screenLock.isWatching());
        QVERIFY(f.fakes.bluetooth.isWatching());
        QVERIFY(f.fakes.powerSource.isWatching());
        QVERIFY(f.fakes.keyGrabber.isGrabbed(KeyCombination::fromKeycode(kXSpace, KeyModifier::alt)));

        f.model.stop();
        QVERIFY(!f.fakes.screenLock.isWatching());
        QVERIFY(!f.fakes.bluetooth.isWatching());
        QVERIFY(!f.fakes.powerSource.isWatching());
        QVERIFY(!f.fakes.keyGrabber.isGrabbed(KeyCombination::fromKeycode(kXSpace, KeyModifier::alt)));
    }

    // shownPercent -1 means no banner. Percentages outside 0..100 are clamped for the banner only.
    void plugInShowsTheChargingBannerWhenAllowed_data()
    {
        QTest::addColumn<bool>("showChargingPeek");
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("shownPercent"); // -1: no banner
        QTest::newRow("shown") << true << 57 << 57;
        QTest::newRow("turned off") << false << 57 << -1;
        QTest::newRow("over 100 is shown as 100") << true << 130 << 100;
        QTest::newRow("below 0 is shown as 0") << true << -4 << 0;
    }
    void plugInShowsTheChargingBannerWhenAllowed()
    {
        QFETCH(bool, showChargingPeek);
        QFETCH(int, percent);
        QFETCH(int, shownPercent);
        IslandModelFixture f;
        f.settings.showChargingPeek = showChargingPeek;
        // The model starts on battery and runs 5 s first, so the plug-in below is a change from
        // battery to AC.
        f.fakes.powerSource.setSources(battery(50, false));
        f.model.start();
        f.scheduler.advance(5);
        QVERIFY(!shown(f));

        f.fakes.powerSource.setSources(battery(percent, true));
        f.scheduler.runDue();
        if (shownPercent < 0)
            QVERIFY(!shown(f));
        else
            QCOMPARE(shown(f), std::optional<LiveActivity>(LiveActivity::charging(shownPercent)));
        // The snapshot keeps the raw value: for the row with 130, the banner shows 100 but the
        // snapshot still holds 130.
        QCOMPARE(f.model.battery().snapshot->percent, percent);
    }

    // If the model starts already on AC, no banner appears, even when the percentage changes while
    // still on AC.
    void startingOnPowerShowsNothing()
    {
        IslandModelFixture f;
        f.settings.showChargingPeek = true;
        f.fakes.powerSource.setSources(battery(80, true));
        f.model.start();
        f.fakes.powerSource.setSources(battery(81, true));
        f.scheduler.advance(5);
        QVERIFY(!shown(f));
    }

    // Lock is shown on the next runDue. Unlock appears only after a delay: nothing at 0.84 s,
    // shown once 0.84 + 0.01 = 0.85 s have passed.
    void lockAtOnceUnlockLater()
    {
        IslandModelFixture f;
        f.model.start();
        f.fakes.screenLock.lock();
        f.scheduler.runDue();
        QCOMPARE(shown(f), std::optional<LiveActivity>(LiveActivity::lock()));

        f.scheduler.advance(3);
        f.fakes.screenLock.unlock();
        f.scheduler.advance(0.84);
        QVERIFY(!shown(f));
        f.scheduler.advance(0.01);
        QCOMPARE(shown(f), std::optional<LiveActivity>(LiveActivity::unlock()));
    }

    // Three seconds pass after start before the device connects; the expected activity carries its
    // name and DeviceKind::airpods.
    void aConnectedDeviceIsAnnounced()
    {
        IslandModelFixture f;
        f.model.start();
        f.scheduler.advance(3);
        f.fakes.bluetooth.connectDevice({QStringLiteral("Sport AirPods"), QStringLiteral("AA"), 4});
        f.scheduler.runDue();
        QCOMPARE(shown(f), std::optional<LiveActivity>(LiveActivity::device("Sport AirPods", DeviceKind::airpods)));
    }

    void theHotkeyOpensTheNoteFacet()
    {
        IslandModelFixture f;
        f.settings.quickNoteEnabled = true;
        f.model.start();
        // press returns true when a grabbed combination handled the key.
        QVERIFY(f.fakes.keyGrabber.press(KeyCombination::fromKeycode(kXSpace, KeyModifier::alt)));
        QCOMPARE(f.model.state(), IslandState::expanded);
        QCOMPARE(f.model.requestedFacet(), std::optional<IslandFacet>(IslandFacet::note));
    }

    // The stored pair (49, 0x80000) reaches the controller at construction, before start().
    void hotkeySettingsArePushed()
    {
        IslandModelFixture f;
        HotkeyController& hotkey = f.model.quickNoteHotkey();
        QCOMPARE(hotkey.keyCode(), uint16_t(49));
        QCOMPARE(hotkey.modifiers(), quint64(0x80000));

        // The OR gives 0x910000; only 0x100000 is kept.
        f.settings.quickNoteHotkeyModifiers = 0x100000 | 0x10000 | 0x800000; // extra bits are dropped
        QCOMPARE(hotkey.modifiers(), quint64(0x100000));
        hotkey.setModifiers(0x20000); // the controller drifted from the stored pair
        f.settings.quickNoteHotkeyKeyCode = 40;
        QCOMPARE(hotkey.modifiers(), quint64(0x100000)); // a key-code change re-applies the modifiers too
        // Assigning the same key code a second time leaves the controller at 40.
        f.settings.quickNoteHotkeyKeyCode = 40;
        QCOMPARE(hotkey.keyCode(), uint16_t(40));
        f.model.start();
        QVERIFY(f.fakes.keyGrabber.isGrabbed(KeyCombination::fromKeycode(kXK, KeyModifier::super)));

        // Values that cannot be a key leave the shortcut in force.
        f.settings.quickNoteHotkeyKeyCode = 70000;
        f.settings.quickNoteHotkeyKeyCode = -1;
        QCOMPARE(hotkey.keyCode(), uint16_t(40));
        // A negative modifier value is refused the same way, keeping 0x100000.
        f.settings.quickNoteHotkeyModifiers = -0x80000;
        QCOMPARE(hotkey.modifiers(), quint64(0x100000));
        QVERIFY(f.fakes.keyGrabber.isGrabbed(KeyCombination::fromKeycode(kXK, KeyModifier::super)));

        // Once both fit again, both are applied.
        f.settings.quickNoteHotkeyModifiers = 0x80000;
        QCOMPARE(hotkey.keyCode(), uint16_t(40)); // the stored key code is still out of range
        QCOMPARE(hotkey.modifiers(), quint64(0x100000));
        f.settings.quickNoteHotkeyKeyCode = 49;
        QCOMPARE(hotkey.keyCode(), uint16_t(49));
        QCOMPARE(hotkey.modifiers(), quint64(0x80000));
    }

    // A key code of 1 << 40 stored before construction is refused, so the default pair 49 /
    // 0x80000 is used.
    void storedOutOfRangeValuesKeepTheDefaultShortcut()
    {
        MemoryUserDefaults defaults;
        defaults.setInteger(QStringLiteral("quickNoteHotkeyKeyCode"), qint64(1) << 40);
        FakeLoginItemService loginItems;
        FakeSystemLog log;
        SettingsModel settings{defaults, loginItems, log};
        VirtualScheduler scheduler;
        IslandTestServices fakes;
        IslandModel model{settings, scheduler, fakes.services()};
        QCOMPARE(model.quickNoteHotkey().keyCode(), uint16_t(49));
        QCOMPARE(model.quickNoteHotkey().modifiers(), quint64(0x80000));
    }
};

QTEST_MAIN(TestIslandModelLiveActivity)
#include "tst_islandmodel_liveactivity.moc"
