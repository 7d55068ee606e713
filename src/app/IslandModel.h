#pragma once

#include "app/AuraReaction.h"
#include "controllers/HUDState.h"
#include "app/IslandFacet.h"
#include "app/IslandMetrics.h"
#include "app/IslandState.h"
#include "controllers/LiveActivity.h"
#include "controllers/MediaKey.h"
#include "controllers/MediaKeyTap.h"
#include "controllers/ShelfServices.h"
#include "core/Animation.h"
#include "core/ObservableObject.h"
#include "core/Published.h"
#include "core/Scheduler.h"
#include "core/Subscription.h"
#include "core/Wiring.h"

#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class RandomSource;
class AudioOutput;
class Brightness;
class SettingsModel;
class BatteryController;
class BluetoothConnectWatcher;
class HotkeyController;
class KeyGrabber;
class LiveActivityMonitor;
class PowerSource;
class ScreenLockMonitor;
class ShelfController;
class ClipboardController;
class NoteController;
class Pasteboard;
class ScriptQueue;
class ScriptRunner;
class NotificationCenter;
class Workspace;
class HttpClient;
class NowPlayingController;
struct NoteFolders;
class SmcTransport;
class SystemMonitorController;
class SystemStats;
class VolumeBrightnessController;

/// The outside services the feature controllers are built over, one pointer each, not owned:
/// the application shell owns the real ones, tests own fakes (tests/support/IslandTestServices.h).
/// Each feature adds its own fields here, defaulting to null.
struct IslandServices {
    /// Screen lock and unlock, shared with the panel; Bluetooth connects; the power sources.
    /// Each is watched over D-Bus when null.
    ScreenLockMonitor* screenLock = nullptr;
    BluetoothConnectWatcher* bluetooth = nullptr;
    PowerSource* powerSource = nullptr;
    // Media keys: the system-wide key grabs, the trust they need, and the volume and brightness back-ends.
    KeyGrabber* keyGrabber = nullptr;
    AccessibilityTrust* accessibilityTrust = nullptr;
    AudioOutput* audioOutput = nullptr;
    Brightness* brightness = nullptr;
    /// The machine's counters and sensors for the system monitor; the Linux readers when null.
    SystemStats* systemStats = nullptr;
    SmcTransport* sensors = nullptr;
    RandomSource* random = nullptr;
    /// The desktop clipboard the clipboard history polls and writes; the application's own when null.
    Pasteboard* pasteboard = nullptr;
    /// Home and Documents for note exports; the user's own folders when null.
    std::shared_ptr<const NoteFolders> noteFolders;
    /// The file tray's folders and file services; the real ones where left empty.
    ShelfServices shelf;
    /// The one serial script queue: the player scripts of now playing and the notes export's Notes
    /// script. With the player notifications, launching a player and the artwork downloads of now
    /// playing: MPRIS on the session bus, desktop entries and Qt's network stack when null.
    ScriptQueue* scripts = nullptr;
    NotificationCenter* playerNotifications = nullptr;
    Workspace* workspace = nullptr;
    HttpClient* http = nullptr;
    /// A private directory for the artwork file Music writes; the user's runtime directory when empty.
    QString artworkDirectory;
};

/// The island's view model: its published state, the rules that move it between idle, peek and
/// expanded with their delays and springs, the banners, the HUD and the outline reactions, and
/// the feature controllers it owns and wires together. Main thread only.
///
/// Every change made "with a spring" is made inside `withAnimation`, so an observer reads the
/// animation from `Transaction::current()` while it is told of the change.
class IslandModel : public ObservableObject {
    Q_OBJECT
public:
    IslandModel(SettingsModel& settings, Scheduler& scheduler, IslandServices services = {},
                QObject* parent = nullptr);
    ~IslandModel() override;

    // ---- Published state -------------------------------------------------------------------
    Published<IslandState> state{this, IslandState::idle};
    /// Replaced whenever the panel is placed.
    Published<IslandMetrics> metrics{this, IslandMetrics{}};
    /// Natural height of the expanded content, measured by the island view.
    Published<double> expandedContentHeight{this, 200.0};
    Published<std::optional<LiveActivity>> activity{this, std::nullopt};
    /// The last outline flash; each new value plays once.
    Published<std::optional<AuraReaction>> reaction{this, std::nullopt};
    Published<std::optional<HUDState>> hud{this, std::nullopt};
    /// Whether the now-playing snapshot has a title or an artist.
    Published<bool> hasMedia{this, false};
    /// A facet the island view is to open; the view sets it back to none once it has.
    Published<std::optional<IslandFacet>> requestedFacet{this, std::nullopt};
    Published<std::optional<QUuid>> expandedNoteID{this, std::nullopt};
    Published<std::optional<QString>> expandedShelfPath{this, std::nullopt};

    /// Opens the settings window; set by the application, called from the island's context menu.
    std::function<void()> onOpenSettings;

    SettingsModel& settings() const { return m_settings; }

    // ---- Feature controllers ----------------------------------------------------------------
    // One accessor per controller, e.g. `NowPlayingController& nowPlaying() const`.
    NowPlayingController& nowPlaying() const { return *m_nowPlaying; }
    BatteryController& battery() const { return *m_battery; }
    LiveActivityMonitor& activityMonitor() const { return *m_activityMonitor; }
    /// The quick-note shortcut itself (the setting of the same name is its display text).
    HotkeyController& quickNoteHotkey() const { return *m_hotkey; }
    MediaKeyTap& mediaKeys() const { return *m_mediaKeys; }
    /// What the media keys do; the indicator it asks for is shown through `showHUD`.
    VolumeBrightnessController& volumeBrightness() const { return *m_volumeBrightness; }
    SystemMonitorController& system() const { return *m_system; }
    ShelfController& shelf() const { return *m_shelf; }
    ClipboardController& clipboard() const { return *m_clipboard; }
    NoteController& note() const { return *m_note; }

    // ---- Lifecycle ---------------------------------------------------------------------------
    /// Starts the controllers that observe the outside world.
    void start();
    /// Stops them and cancels every pending task; the published state keeps its last values.
    void stop();

    // ---- State machine -----------------------------------------------------------------------
    /// Moves to `target` with the collapse spring when it is lower, the expansion spring when
    /// higher; the current state again changes nothing.
    void setState(IslandState target);
    /// The pointer reached the collapsed island: expands after `hoverDelay` when `expandOnHover` is on.
    void hoverEntered(bool inside);
    /// The pointer entered or left the island itself; leaving collapses it after `autoCollapse`.
    void hoverChanged(bool inside);
    /// A new track: a short peek from idle, except inside the launch window.
    void songPeek();
    /// Opens the island on the note facet; schedules no collapse.
    void quickNoteHotkeyFired();
    /// Shows a banner after `delay` seconds, holds it, then clears it. Inside the launch window
    /// every activity but the launch itself is dropped.
    void showActivity(const LiveActivity& activity, double delay = 0);
    /// Shows or updates the volume/brightness indicator and holds it `IslandOverlays::hudHold`
    /// after the last call.
    void showHUD(HUDKind kind, double level);
    /// A coloured stroke along the outline; `hex` is a "#RRGGBB" colour.
    void reactSweep(const QString& hex);
    /// The outline lights up `times` times in the colour `hex`.
    void reactBlink(const QString& hex, int times);
    /// Drops a pending peek end, e.g. when a file is dragged onto a peeking island.
    void cancelPendingPeek();

    /// The size of the island in points for the present state, banner, HUD and drag.
    QSizeF currentSize() const;
    /// The bottom corner radius of the island in points.
    double currentCornerRadius() const;

    // ---- Feature operations ------------------------------------------------------------------
    /// Samples the system monitor once a second while on (the System facet is shown).
    void setSystemMonitoring(bool on);

private:
    void cancelPendingTasks();
    bool isDropActive() const;
    void applyMediaPresence(bool present);
    Animation expansionSpring() const;
    Animation collapseSpring() const;

private:
    // ---- Construction steps, in order --------------------------------------------------------
    void createControllers();
    void createMediaKeys();
    void createActivityMonitor();
    void createHotkey();
    void createBattery();
    void applyHotkeySettings();
    void createSystemMonitor();
    void createClipboard();
    void createNotes();
    void createNowPlaying();
    void installCallbacks();
    void subscribeToSettings();

    SettingsModel& m_settings;
    Scheduler& m_scheduler;
    IslandServices m_services;

    TaskHandle m_expandTask;
    TaskHandle m_collapseTask;
    TaskHandle m_peekTask;
    TaskHandle m_activityTask;
    TaskHandle m_hudTask;
    /// Monotonic end of the launch window; before the launch banner, the distant past.
    double m_launchSuppressUntil;

    /// The settings and snapshots pushed into the controllers; ends with the model.
    Wiring m_wiring;

    // ---- Feature controllers (declared last: destroyed first, while the state still exists) ----
    // Watchers made here when none were handed in; they outlive the controllers over them.
    std::unique_ptr<ScreenLockMonitor> m_ownScreenLock;
    std::unique_ptr<BluetoothConnectWatcher> m_ownBluetooth;
    // The media keys' own services when none were handed in; the key grabber is the hotkey's too.
    std::unique_ptr<KeyGrabber> m_ownKeyGrabber;
    std::unique_ptr<AccessibilityTrust> m_ownAccessibilityTrust;
    std::unique_ptr<AudioOutput> m_ownAudioOutput;
    std::unique_ptr<Brightness> m_ownBrightness;
    std::unique_ptr<PowerSource> m_ownPowerSource;
    std::unique_ptr<LiveActivityMonitor> m_activityMonitor;
    std::unique_ptr<HotkeyController> m_hotkey;
    std::unique_ptr<BatteryController> m_battery;
    std::unique_ptr<MediaKeyTap> m_mediaKeys;
    std::unique_ptr<VolumeBrightnessController> m_volumeBrightness;
    // The system monitor's own readers when none were handed in; they outlive the monitor.
    std::unique_ptr<SystemStats> m_ownSystemStats;
    std::unique_ptr<SmcTransport> m_ownSensors;
    std::unique_ptr<RandomSource> m_ownRandom;
    std::unique_ptr<SystemMonitorController> m_system;
    std::unique_ptr<ShelfController> m_shelf;
    std::unique_ptr<Pasteboard> m_ownPasteboard;
    std::unique_ptr<ClipboardController> m_clipboard;
    std::unique_ptr<NoteController> m_note;
    // Declared in the order they must be destroyed last to first: the queue waits for the
    // script running on the runner; the controller removes its observers from the centre.
    std::unique_ptr<ScriptRunner> m_ownScriptRunner;
    std::unique_ptr<ScriptQueue> m_ownScripts;
    std::unique_ptr<NotificationCenter> m_ownPlayerNotifications;
    std::unique_ptr<Workspace> m_ownWorkspace;
    std::unique_ptr<HttpClient> m_ownHttp;
    std::unique_ptr<NowPlayingController> m_nowPlaying;
};
