#pragma once

#include "controllers/HUDState.h"
#include "controllers/LiveActivity.h"
#include "controllers/MediaKeyTap.h"
#include "core/Animation.h"
#include "core/ObservableObject.h"
#include "core/Published.h"
#include "core/Scheduler.h"
#include "core/Subscription.h"
#include "core/Wiring.h"
#include "model/AuraReaction.h"
#include "model/IslandFacet.h"
#include "model/IslandMetrics.h"
#include "model/IslandServices.h"
#include "model/IslandState.h"

#include <QSizeF>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class BatteryController;
class ClipboardController;
class HotkeyController;
class LiveActivityMonitor;
class NoteController;
class NowPlayingController;
class SettingsModel;
class ShelfController;
class SystemMonitorController;
class VolumeBrightnessController;

/// The island's view model: its published state, the rules that move it between idle, peek and
/// expanded with their delays and springs, the banners, the HUD and the outline reactions, and
/// the feature controllers it owns and wires together. Main thread only.
///
/// Every change made "with a spring" is made inside `withAnimation`, so an observer reads the
/// animation from `Transaction::current()` while it is told of the change.
class IslandModel : public ObservableObject {
    Q_OBJECT
public:
    /// Builds the feature controllers over `services`, every one of which must be set (the
    /// program stops, naming the missing one, otherwise).
    IslandModel(SettingsModel& settings, Scheduler& scheduler, IslandServices services, QObject* parent = nullptr);
    ~IslandModel() override;

    /// How long after the island closes what only the open island draws with is let go
    /// (`ReleasableCaches`): a quick re-opening still finds it all.
    static constexpr double cacheReleaseDelay = 5.0;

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
    /// The size of the area that counts as the island for the pointer: the current size, except
    /// while the HUD shows over the expanded island, which keeps the expanded island's area. The
    /// HUD takes the open island's place only for a moment; a pointer resting on the island has
    /// not left it.
    QSizeF hoverSize() const;
    /// The bottom corner radius of the island in points.
    double currentCornerRadius() const;

    // ---- Feature operations ------------------------------------------------------------------
    /// Samples the system monitor once a second while on (the System facet is shown).
    void setSystemMonitoring(bool on);

private:
    void cancelPendingTasks();
    /// A close schedules the release of the open island's caches; an opening cancels it.
    void followOpening(IslandState state);
    bool isDropActive() const;
    /// The island's size for everything but the HUD.
    QSizeF sizeBeneathHUD() const;
    void applyMediaPresence(bool present);
    Animation expansionSpring() const;
    Animation collapseSpring() const;

    // ---- Construction ------------------------------------------------------------------------
    void createControllers();
    std::unique_ptr<NowPlayingController> makeNowPlaying() const;
    std::unique_ptr<NoteController> makeNotes() const;
    void installCallbacks();
    void subscribeToSettings();
    void applyHotkeySettings();

    SettingsModel& m_settings;
    Scheduler& m_scheduler;
    IslandServices m_services;

    TaskHandle m_expandTask;
    TaskHandle m_collapseTask;
    TaskHandle m_peekTask;
    TaskHandle m_activityTask;
    TaskHandle m_hudTask;
    TaskHandle m_releaseTask;
    bool m_open = false;
    Subscription m_opening;
    /// Monotonic end of the launch window; before the launch banner, the distant past.
    double m_launchSuppressUntil;

    /// The settings and snapshots pushed into the controllers; ends with the model.
    Wiring m_wiring;

    // ---- Feature controllers (declared last: destroyed first, while the state still exists) ----
    // The services they are built over outlive the model.
    std::unique_ptr<LiveActivityMonitor> m_activityMonitor;
    std::unique_ptr<HotkeyController> m_hotkey;
    std::unique_ptr<BatteryController> m_battery;
    std::unique_ptr<MediaKeyTap> m_mediaKeys;
    std::unique_ptr<VolumeBrightnessController> m_volumeBrightness;
    std::unique_ptr<SystemMonitorController> m_system;
    std::unique_ptr<ShelfController> m_shelf;
    std::unique_ptr<ClipboardController> m_clipboard;
    std::unique_ptr<NoteController> m_note;
    std::unique_ptr<NowPlayingController> m_nowPlaying;
};
