/*
 * Builds every controller from the injected services, ties their events to the island's published
 * values through callbacks that hold the model weakly, and keeps their options in step with the
 * settings. Changes to the island's state, banner, HUD and media presence go through withAnimation
 * with a spring picked per case. Each concern (expand, collapse, peek, activity, HUD, cache
 * release) keeps one scheduler task that is cancelled before it is replaced, so only the newest
 * one runs. Sizes and corner radius are derived on demand from the state, the overlays and the
 * metrics.
 */
#include "model/IslandModel.h"

#include "controllers/BatteryController.h"
#include "controllers/ClipboardController.h"
#include "controllers/HotkeyController.h"
#include "controllers/LiveActivityMonitor.h"
#include "controllers/MacKeyTranslation.h"
#include "controllers/NoteController.h"
#include "controllers/NowPlayingController.h"
#include "controllers/ShelfController.h"
#include "controllers/SystemMonitorController.h"
#include "controllers/VolumeBrightnessController.h"
#include "core/ReleasableCaches.h"
#include "core/Sanitize.h"
#include "model/IslandOverlays.h"
#include "model/SettingsModel.h"
#include "paint/Colors.h"
#include "platform/AccessibilityTrust.h"
#include "platform/ScriptQueue.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// An undamped spring would never settle; the settings window offers 0.5 to 1.0.
constexpr double minimumSpringDamping = 0.1;

// Each spring is response, damping fraction and blend, in the order storedSpring builds them.
const Spring activityShowSpring{0.5, 0.85, 0};
const Spring activityClearSpring{0.45, 0.9, 0};
const Spring hudShowSpring{0.4, 0.82, 0};
const Spring hudClearSpring{0.45, 0.9, 0};
const Spring mediaPresenceSpring{0.5, 0.8, 0};

/// A spring from a stored response and damping. A response of zero or less is an instant change;
/// a value that is not a number falls back to the default.
Animation storedSpring(double storedResponse, double responseScale, double damping, double blend)
{
    // Zero or a negative response gives an instant change; NaN or infinity goes to Sanitize and
    // falls back to the default. For example, a stored 0.5 with a scale of 0.85 gives a response
    // of 0.425, and a damping of 0.05 is raised to 0.1.
    if (std::isfinite(storedResponse) && storedResponse <= 0)
        return Animation{};
    const double response = Sanitize::springResponse(storedResponse, SettingsDefaults::springResponse) * responseScale;
    return Spring{response, std::max(damping, minimumSpringDamping), blend};
}

} // namespace

IslandModel::IslandModel(SettingsModel& settings, Scheduler& scheduler, IslandServices services, QObject* parent)
    : ObservableObject(parent),
      m_settings(settings),
      m_scheduler(scheduler),
      m_services(std::move(services)),
      m_launchSuppressUntil(-std::numeric_limits<double>::infinity()),
      m_wiring(scheduler)
{
    // The services are checked first because createControllers dereferences them. Callbacks need
    // the controllers to exist, and the settings pushes configure them right away.
    m_services.requireComplete();
    createControllers();
    installCallbacks();
    subscribeToSettings();
    // subscribeLater skips the state present now, so followOpening only sees later openings and
    // closings.
    m_opening = state.subscribeLater([this](IslandState shown) { followOpening(shown); });
}

// Every pending task's closure captures this, so all of them are cancelled before the model goes.
IslandModel::~IslandModel() { cancelPendingTasks(); }

// ---- Construction ----------------------------------------------------------------------------

void IslandModel::createControllers()
{
    // Every service exists before any controller, so no controller waits for another here; the
    // callbacks and settings that tie them together follow once all are built.
    const IslandServices& services = m_services;
    m_activityMonitor = std::make_unique<LiveActivityMonitor>(*services.screenLock, *services.bluetooth, m_scheduler);
    m_mediaKeys = std::make_unique<MediaKeyTap>(services.keyGrabber, services.accessibilityTrust);
    m_volumeBrightness = std::make_unique<VolumeBrightnessController>(*services.audioOutput, *services.brightness);
    m_hotkey = std::make_unique<HotkeyController>(*services.keyGrabber);
    m_nowPlaying = makeNowPlaying();
    m_system = std::make_unique<SystemMonitorController>(m_scheduler, *services.systemStats, *services.sensors,
                                                         *services.random);
    m_clipboard = std::make_unique<ClipboardController>(*services.pasteboard, m_scheduler);
    m_shelf = std::make_unique<ShelfController>(services.shelf);
    m_note = makeNotes();
    m_battery = std::make_unique<BatteryController>(*services.powerSource);
}

std::unique_ptr<NowPlayingController> IslandModel::makeNowPlaying() const
{
    NowPlayingController::Options options;
    options.artworkDirectory = m_services.artworkDirectory;
    return std::make_unique<NowPlayingController>(m_scheduler, *m_services.scripts, *m_services.playerNotifications,
                                                  *m_services.workspace, *m_services.http, options);
}

std::unique_ptr<NoteController> IslandModel::makeNotes() const
{
    ScriptQueue* scripts = m_services.scripts;
    // The queue answers with an optional string: any answer, even an empty one, counts as success,
    // and no answer counts as failure.
    NoteController::ScriptSender sendScript = [scripts](const QString& script, std::function<void(bool)> done) {
        scripts->submit(script, [done = std::move(done)](std::optional<QString> answer) { done(answer.has_value()); });
    };
    return std::make_unique<NoteController>(m_settings.defaults(), m_scheduler, *m_services.noteFolders,
                                            std::move(sendScript), m_services.caches);
}

void IslandModel::installCallbacks()
{
    // Each callback holds the model weakly: a controller may still call once the model is gone.
    m_nowPlaying->onTrackChange = weakly(*this, [](IslandModel& model) {
        // songPeek applies its own further checks: the island must be idle and outside the launch
        // window.
        if (model.m_settings.showSongPeek())
            model.songPeek();
    });
    // Clipboard picks blink twice, note typing blinks once, note saves blink twice, and shelf
    // changes sweep.
    m_clipboard->onPick = weakly(*this, [](IslandModel& model) { model.reactBlink(QStringLiteral("#30D158"), 2); });
    m_shelf->onChange = weakly(*this, [](IslandModel& model) { model.reactSweep(QStringLiteral("#0A84FF")); });
    m_note->onType = weakly(*this, [](IslandModel& model) { model.reactBlink(QStringLiteral("#FFD60A"), 1); });
    m_note->onSave = weakly(*this, [](IslandModel& model) { model.reactBlink(QStringLiteral("#FFD60A"), 2); });
    m_activityMonitor->onLock = weakly(*this, [](IslandModel& model) { model.showActivity(LiveActivity::lock()); });
    // An unlock banner shows after a 0.85 delay; lock and device banners show at once.
    m_activityMonitor->onUnlock =
        weakly(*this, [](IslandModel& model) { model.showActivity(LiveActivity::unlock(), 0.85); });
    m_activityMonitor->onDeviceConnect = weakly(*this, [](IslandModel& model, const QString& name, DeviceKind kind) {
        model.showActivity(LiveActivity::device(name, kind));
    });
    m_battery->onPluggedIn = weakly(*this, [](IslandModel& model) {
        if (!model.m_settings.showChargingPeek())
            return;
        // The banner draws a 0 to 100 gauge; the reading itself is not clamped.
        model.showActivity(LiveActivity::charging(std::clamp(model.m_battery->snapshot->percent, 0, 100)));
    });
    // Media keys reach volume and brightness, whose indicator then comes back as a HUD.
    m_mediaKeys->onKey = weakly(*this, [](IslandModel& model, MediaKey key) { model.m_volumeBrightness->handle(key); });
    m_volumeBrightness->onIndicator =
        weakly(*this, [](IslandModel& model, const HUDState& shown) { model.showHUD(shown.kind, shown.level); });
    m_hotkey->onTrigger = weakly(*this, [](IslandModel& model) { model.quickNoteHotkeyFired(); });
}

void IslandModel::subscribeToSettings()
{
    // Each is applied once now and again on every change; none reads what another sets, so their
    // order carries nothing.
    m_wiring.pushMappedDistinct(
        m_nowPlaying->snapshot, [](const NowPlayingSnapshot& snapshot) { return snapshot.hasTrack(); },
        [this](bool present) { applyMediaPresence(present); });
    // Re-run once now and again whenever any of the listed settings changes.
    m_wiring.pushSettings([this] {
        m_clipboard->configure(m_settings.clipboardHistorySize(), m_settings.clipboardIgnoreSensitive(),
                               m_settings.clipboardPollInterval());
    }, m_settings.clipboardHistorySize, m_settings.clipboardIgnoreSensitive, m_settings.clipboardPollInterval);
    // Only later changes: the start decides about the first poll.
    m_wiring.pushLaterDistinct(m_settings.clipboardEnabled, [this](bool on) {
        if (on)
            m_clipboard->start();
        else
            m_clipboard->stop();
    });
    m_wiring.pushSettings([this] {
        m_shelf->enabled = m_settings.fileTrayEnabled();
        // The limit is set before enforceMaxItems runs, so the check uses the new maximum.
        m_shelf->maxItems = Sanitize::count(m_settings.fileTrayMaxItems(), 1);
        m_shelf->removeAfterDrop = m_settings.fileTrayRemoveAfterDrop();
        m_shelf->enforceMaxItems();
    }, m_settings.fileTrayEnabled, m_settings.fileTrayMaxItems, m_settings.fileTrayRemoveAfterDrop);
    // The note controller is reconfigured after any setting changes, not only the ones it reads.
    m_wiring.pushAfterEveryChange(m_settings, [this] { m_note->configure(m_settings.noteSettings()); });
    m_wiring.pushSettings([this] { applyHotkeySettings(); }, m_settings.quickNoteHotkeyKeyCode,
                          m_settings.quickNoteHotkeyModifiers);
    // Off, the shortcut's key belongs to other programs again.
    m_wiring.pushSetting(m_settings.quickNoteEnabled, [this](bool on) { m_hotkey->setGlobalGrabWanted(on); });
}

void IslandModel::applyHotkeySettings()
{
    const qint64 keyCode = m_settings.quickNoteHotkeyKeyCode();
    const qint64 modifiers = m_settings.quickNoteHotkeyModifiers();
    // Values that do not fit come from outside the program; clamping them would silently pick
    // another key, so the shortcut in force stays.
    if (keyCode < 0 || keyCode > 0xFFFF || modifiers < 0)
        return;
    // The range check above makes this cast lossless. For example, 0x10000 is rejected and the old
    // key stays in force.
    m_hotkey->setKeyCode(static_cast<uint16_t>(keyCode));
    // Modifier bits outside kModifierMask are dropped rather than rejected.
    m_hotkey->setModifiers(static_cast<quint64>(modifiers) & MacKeyTranslation::kModifierMask);
}

void IslandModel::applyMediaPresence(bool present)
{
    // The change of media presence is what springs the collapsed island between notch size and
    // collapsed size.
    withAnimation(mediaPresenceSpring, [&] { hasMedia = present; });
}

// ---- Lifecycle -------------------------------------------------------------------------------

void IslandModel::start()
{
    // What the island shows first (now playing, the clipboard, the tray), then the watchers whose
    // events show banners, the keys last: whatever a banner or a key press changes is running
    // before the first one can arrive.
    m_nowPlaying->start();
    // Later toggles of this setting are handled by the pushLaterDistinct subscription.
    if (m_settings.clipboardEnabled())
        m_clipboard->start();
    m_shelf->start();
    m_battery->start();
    m_activityMonitor->start();
    // The isInstalled check keeps a second start from installing the tap again.
    if (!m_mediaKeys->isInstalled()) {
        // Installed when trusted, otherwise once the trust is granted.
        if (m_services.accessibilityTrust->isTrusted())
            m_mediaKeys->installTap();
        else
            m_mediaKeys->observeGrant();
    }
    m_hotkey->start();
}

void IslandModel::stop()
{
    // In the order of the start. Pending tasks are cancelled only once every watcher has stopped,
    // so none scheduled by a last event survives. A pending note autosave, and a notes list still
    // being encoded, are written now: the last keystrokes and saves before quitting are kept.
    m_nowPlaying->stop();
    m_clipboard->stop();
    m_shelf->stop();
    m_note->finishPendingWrites();
    // The system monitor is stopped here, although start never starts it; setSystemMonitoring does
    // that.
    m_battery->monitor().stop();
    m_system->stop();
    m_activityMonitor->stop();
    m_mediaKeys->stop();
    m_hotkey->stop();

    cancelPendingTasks();
}

void IslandModel::cancelPendingTasks()
{
    m_expandTask.cancel();
    m_collapseTask.cancel();
    m_peekTask.cancel();
    m_activityTask.cancel();
    m_hudTask.cancel();
    m_releaseTask.cancel();
}

// ---- State machine ---------------------------------------------------------------------------

Animation IslandModel::expansionSpring() const
{
    // Opening uses the stored damping and a 0.1 blend. Collapsing scales the response by 0.85 with
    // a fixed 0.9 damping, so a stored 0.5 collapses with 0.425.
    const double damping = Sanitize::dampingFraction(m_settings.springDamping(), SettingsDefaults::springDamping);
    return storedSpring(m_settings.springResponse(), 1.0, damping, 0.1);
}

Animation IslandModel::collapseSpring() const { return storedSpring(m_settings.springResponse(), 0.85, 0.9, 0); }

void IslandModel::setState(IslandState target)
{
    const IslandState current = state();
    if (target == current)
        return;
    // A target that orders below the current state collapses with collapseSpring; any other change
    // expands.
    const Animation animation = target < current ? collapseSpring() : expansionSpring();
    withAnimation(animation, [&] { state = target; });
}

void IslandModel::followOpening(IslandState shown)
{
    if (shown == IslandState::expanded) {
        m_releaseTask.cancel();
        m_open = true;
        return;
    }
    // std::exchange clears the flag, so only the first non-expanded state after an opening
    // releases caches. For example, expanded, then peek, then idle schedules one release, at peek.
    if (!std::exchange(m_open, false))
        return;
    ReleasableCaches* caches = m_services.caches;
    caches->islandClosed();
    m_releaseTask.cancel();
    // The closure captures only caches, and this is passed as the context of the task.
    m_releaseTask = m_scheduler.after(cacheReleaseDelay, [caches] { caches->release(); }, this);
}

void IslandModel::hoverEntered(bool inside)
{
    // Both pending tasks are cancelled, so every qualifying entry restarts the hover delay.
    if (!inside || !m_settings.expandOnHover())
        return;
    m_collapseTask.cancel();
    m_expandTask.cancel();
    const double delay = Sanitize::duration(m_settings.hoverDelay(), SettingsDefaults::hoverDelay);
    m_expandTask = m_scheduler.after(delay, [this] {
        // The state is checked when the delay ends, since it may have changed meanwhile.
        if (state() == IslandState::expanded)
            return;
        // The pending peek is cancelled so its timer cannot drop the island back to idle after it
        // expands.
        m_peekTask.cancel();
        setState(IslandState::expanded);
    }, this);
}

void IslandModel::hoverChanged(bool inside)
{
    // Any hover change cancels a pending collapse, so going back in keeps the island open; leaving
    // also cancels a pending expand.
    m_collapseTask.cancel();
    if (inside)
        return;
    m_expandTask.cancel();
    const double delay = Sanitize::duration(m_settings.autoCollapse(), SettingsDefaults::autoCollapse);
    m_collapseTask = m_scheduler.after(delay, [this] {
        // Only an expanded island collapses here; a peek or a banner is left to its own timer.
        if (state() == IslandState::expanded)
            setState(IslandState::idle);
    }, this);
}

void IslandModel::songPeek()
{
    // The suppress time starts at minus infinity, so nothing is suppressed before the first launch
    // activity.
    if (state() != IslandState::idle || m_scheduler.now() < m_launchSuppressUntil)
        return;
    setState(IslandState::peek);
    // A new peek restarts the timer, and the check at fire time leaves any other state alone.
    m_peekTask.cancel();
    const double duration = Sanitize::duration(m_settings.peekDuration(), SettingsDefaults::peekDuration);
    m_peekTask = m_scheduler.after(duration, [this] {
        if (state() == IslandState::peek)
            setState(IslandState::idle);
    }, this);
}

void IslandModel::quickNoteHotkeyFired()
{
    if (!m_settings.quickNoteEnabled())
        return;
    // The facet is requested before expanding, so the island opens on the note.
    requestedFacet = IslandFacet::note;
    m_peekTask.cancel();
    // The island stays open until the pointer has been in and out (or a collapse already
    // pending fires).
    setState(IslandState::expanded);
}

void IslandModel::cancelPendingPeek() { m_peekTask.cancel(); }

void IslandModel::showActivity(const LiveActivity& shown, double delay)
{
    const double now = m_scheduler.now();
    // A launch opens a suppression window, and even a launch inside an earlier window is accepted.
    // With a launch at t = 10, other activities before 10 + launchWindow are ignored.
    if (shown.type() == LiveActivity::Case::launch)
        m_launchSuppressUntil = now + IslandOverlays::launchWindow;
    else if (now < m_launchSuppressUntil)
        return; // dropped, not queued

    // The banner takes over the island: the pending peek, expand and collapse would otherwise
    // fight it.
    m_activityTask.cancel();
    m_peekTask.cancel();
    m_expandTask.cancel();
    m_collapseTask.cancel();

    // One handle for both phases, so a newer activity cancels the show and the hold alike.
    auto task = std::make_shared<TaskHandle>();
    *task = m_scheduler.after(Sanitize::duration(delay, 0), [this, task, shown] {
        withAnimation(activityShowSpring, [&] {
            // Showing a banner also returns the island to idle, in the same animation.
            state = IslandState::idle;
            activity = shown;
        });
        // How long the banner stays depends on its type, and the hold starts once the banner is
        // shown.
        m_scheduler.then(*task, IslandOverlays::bannerHold(shown.type()), [this] {
            withAnimation(activityClearSpring, [&] { activity = std::nullopt; });
        }, this);
    }, this);
    m_activityTask = *task;
}

void IslandModel::showHUD(HUDKind kind, double level)
{
    m_hudTask.cancel();
    const HUDState shown{kind, level};
    // Only the first HUD springs in; updates while one is shown change at once.
    if (!hud().has_value())
        withAnimation(hudShowSpring, [&] { hud = shown; });
    else
        withAnimation(Animation{}, [&] { hud = shown; });
    // Every call restarts the hold, so a run of key presses keeps the HUD up until hudHold after
    // the last one.
    m_hudTask = m_scheduler.after(IslandOverlays::hudHold, [this] {
        withAnimation(hudClearSpring, [&] { hud = std::nullopt; });
    }, this);
}

void IslandModel::reactSweep(const QString& hex)
{
    // Each call makes a fresh id, so the same sweep asked for twice still changes the published
    // value.
    reaction = AuraReaction(AuraReactionKind::sweep(colorFromHex(hex)));
}

void IslandModel::reactBlink(const QString& hex, int times)
{
    reaction = AuraReaction(AuraReactionKind::blink(times, colorFromHex(hex)));
}

// ---- Geometry --------------------------------------------------------------------------------

bool IslandModel::isDropActive() const
{
    // Returns false while the shelf controller does not exist yet.
    return m_shelf && m_shelf->dropActive();
}

QSizeF IslandModel::currentSize() const
{
    // A HUD overrides every other size, even an expanded island.
    if (hud().has_value())
        return IslandOverlays::hudSize;
    return sizeBeneathHUD();
}

QSizeF IslandModel::hoverSize() const
{
    // While expanded, the hover area keeps the size beneath the HUD, so a HUD does not shrink it
    // under the pointer.
    if (hud().has_value() && state() != IslandState::expanded)
        return IslandOverlays::hudSize;
    return sizeBeneathHUD();
}

QSizeF IslandModel::sizeBeneathHUD() const
{
    // An activity banner comes next and outranks the island's own state.
    if (const auto& shown = activity())
        return IslandOverlays::bannerSize(shown->type());
    const IslandMetrics& geometry = metrics();
    if (state() == IslandState::expanded) {
        const double width = geometry.expandedSize.width();
        // A file drag over an expanded island fixes its height at kDropTargetHeight.
        if (isDropActive())
            return {width, IslandMetrics::kDropTargetHeight};
        // The height is at least the expanded height and at most the panel's. With 200 and 720:
        // content of 350 gives 350, 900 gives 720, and 100 gives 200.
        const double height = std::min(geometry.panelSize.height(),
                                       std::max(geometry.expandedSize.height(), expandedContentHeight()));
        return {width, height};
    }
    // A collapsed island takes collapsedSize when media is present and otherwise the notch size.
    return hasMedia() ? geometry.collapsedSize : geometry.notchSize;
}

double IslandModel::currentCornerRadius() const
{
    const IslandMetrics& geometry = metrics();
    // A banner or HUD always uses the collapsed radius, even on an expanded island.
    const bool overlay = activity().has_value() || hud().has_value();
    if (state() == IslandState::expanded && !overlay)
        return geometry.expandedRadius;
    if (!hasMedia() && !overlay)
        return geometry.notchRadius;
    return geometry.collapsedRadius;
}

// ---- Feature operations ----------------------------------------------------------------------

void IslandModel::setSystemMonitoring(bool on)
{
    // Only this method starts system monitoring; start never does.
    if (on)
        m_system->start();
    else
        m_system->stop();
}
