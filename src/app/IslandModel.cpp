#include "app/IslandModel.h"

#include "app/IslandOverlays.h"
#include "app/SettingsModel.h"
#include "app/ViewHelpers.h"
#include "controllers/BatteryController.h"
#include "controllers/HotkeyController.h"
#include "controllers/LiveActivityMonitor.h"
#include "controllers/MacKeyTranslation.h"
#include "controllers/ClipboardController.h"
#include "controllers/NoteController.h"
#include "controllers/NowPlayingController.h"
#include "controllers/RandomSource.h"
#include "controllers/ShelfController.h"
#include "controllers/SystemMonitorController.h"
#include "controllers/VolumeBrightnessController.h"
#include "core/Sanitize.h"
#include "platform/linux/BlueZConnectWatcher.h"
#include "platform/linux/DBusScreenLockMonitor.h"
#include "platform/linux/UPowerPowerSource.h"
#include "platform/linux/X11KeyGrabber.h"
#include "platform/AccessibilityTrust.h"
#include "platform/AudioOutput.h"
#include "platform/Brightness.h"
#include "platform/linux/PulseAudioOutput.h"
#include "platform/linux/SysfsBrightness.h"
#include "platform/linux/X11AccessibilityTrust.h"
#include "platform/ScriptQueue.h"
#include "platform/linux/MprisNotificationBridge.h"
#include "platform/linux/MprisScriptHost.h"
#include "platform/linux/NetworkHttpClient.h"
#include "platform/linux/XdgWorkspace.h"
#include "platform/linux/QClipboardPasteboard.h"
#include "platform/linux/HwmonSmcTransport.h"
#include "platform/linux/ProcSystemStats.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// An undamped spring would never settle; the settings window offers 0.5 to 1.0.
constexpr double minimumSpringDamping = 0.1;

const Spring activityShowSpring{0.5, 0.85, 0};
const Spring activityClearSpring{0.45, 0.9, 0};
const Spring hudShowSpring{0.4, 0.82, 0};
const Spring hudClearSpring{0.45, 0.9, 0};
const Spring mediaPresenceSpring{0.5, 0.8, 0};

/// A spring from a stored response and damping. A response of zero or less is an instant change;
/// a value that is not a number falls back to the default.
Animation storedSpring(double storedResponse, double responseScale, double damping, double blend)
{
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
      m_services(services),
      m_launchSuppressUntil(-std::numeric_limits<double>::infinity()),
      m_wiring(scheduler)
{
    createControllers();
    installCallbacks();
    subscribeToSettings();
}

IslandModel::~IslandModel() { cancelPendingTasks(); }

// ---- Construction ----------------------------------------------------------------------------

void IslandModel::createControllers()
{
    // First the observers that need no settings, in this order: the live-activity monitor, the
    // media-key tap (with no callback and no tap yet), the hotkey controller (key code 49, Space,
    // with modifiers 0x80000, Option).
    createActivityMonitor();
    createMediaKeys();
    createHotkey();

    // Then, over the settings: the now-playing controller, the system monitor, the clipboard
    // controller, the file tray, the notes controller and the battery controller, in this order.
    createNowPlaying();
    createSystemMonitor();
    createClipboard();
    m_shelf = std::make_unique<ShelfController>(m_services.shelf);
    createNotes();
    createBattery();
}

void IslandModel::createNowPlaying()
{
    QString artworkDirectory = m_services.artworkDirectory;
    if (artworkDirectory.isEmpty())
        artworkDirectory = MprisScriptHost::privateRuntimeDirectory();
    NowPlayingController::Options options;
    options.artworkDirectory = artworkDirectory;
    if (!m_services.scripts) {
        const QString artworkPath =
            artworkDirectory.isEmpty() ? QString() : NowPlayingController::artworkPathIn(artworkDirectory);
        m_ownScriptRunner = std::make_unique<MprisScriptHost>(QDBusConnection::sessionBus(), artworkPath);
        m_services.scripts = (m_ownScripts = std::make_unique<ScriptQueue>(*m_ownScriptRunner)).get();
    }
    if (!m_services.playerNotifications) {
        m_services.playerNotifications =
            (m_ownPlayerNotifications = std::make_unique<MprisNotificationBridge>(QDBusConnection::sessionBus())).get();
    }
    if (!m_services.workspace)
        m_services.workspace = (m_ownWorkspace = std::make_unique<XdgWorkspace>()).get();
    if (!m_services.http)
        m_services.http = (m_ownHttp = std::make_unique<NetworkHttpClient>()).get();
    m_nowPlaying = std::make_unique<NowPlayingController>(m_scheduler, *m_services.scripts,
                                                          *m_services.playerNotifications, *m_services.workspace,
                                                          *m_services.http, options);
}

void IslandModel::createClipboard()
{
    if (!m_services.pasteboard)
        m_services.pasteboard = (m_ownPasteboard = std::make_unique<QClipboardPasteboard>()).get();
    m_clipboard = std::make_unique<ClipboardController>(*m_services.pasteboard, m_scheduler);
}

void IslandModel::createNotes()
{
    const NoteFolders folders = m_services.noteFolders ? *m_services.noteFolders : NoteFolders::standard();
    NoteController::ScriptSender sendScript;
    // Built after now playing, so the queue exists. The result is ignored: without a Notes
    // application that export is lost and the note stays.
    ScriptQueue* scripts = m_services.scripts;
    sendScript = [scripts](const QString& script) { scripts->submit(script, [](std::optional<QString>) {}); };
    m_note = std::make_unique<NoteController>(m_settings.defaults(), m_scheduler, folders, std::move(sendScript));
}

void IslandModel::createSystemMonitor()
{
    if (!m_services.systemStats)
        m_services.systemStats = (m_ownSystemStats = std::make_unique<ProcSystemStats>()).get();
    if (!m_services.sensors)
        m_services.sensors = (m_ownSensors = std::make_unique<HwmonSmcTransport>()).get();
    if (!m_services.random)
        m_services.random = (m_ownRandom = std::make_unique<StdRandomSource>()).get();
    m_system = std::make_unique<SystemMonitorController>(m_scheduler, *m_services.systemStats, *m_services.sensors,
                                                         *m_services.random);
}

void IslandModel::createActivityMonitor()
{
    if (!m_services.screenLock) {
        m_services.screenLock = (m_ownScreenLock = std::make_unique<DBusScreenLockMonitor>(
                                     QDBusConnection::systemBus(), QDBusConnection::sessionBus()))
                                    .get();
    }
    if (!m_services.bluetooth) {
        m_services.bluetooth =
            (m_ownBluetooth = std::make_unique<BlueZConnectWatcher>(QDBusConnection::systemBus())).get();
    }
    m_activityMonitor =
        std::make_unique<LiveActivityMonitor>(*m_services.screenLock, *m_services.bluetooth, m_scheduler);
}

void IslandModel::createHotkey()
{
    // Built after the media keys, whose key grabber it shares.
    m_hotkey = std::make_unique<HotkeyController>(*m_services.keyGrabber);
}

void IslandModel::createBattery()
{
    if (!m_services.powerSource) {
        m_services.powerSource =
            (m_ownPowerSource = std::make_unique<UPowerPowerSource>(QDBusConnection::systemBus())).get();
    }
    m_battery = std::make_unique<BatteryController>(*m_services.powerSource);
}

void IslandModel::createMediaKeys()
{
    // The real services when none were handed in. The hotkey, built next, shares the key grabber.
    if (!m_services.keyGrabber)
        m_services.keyGrabber = (m_ownKeyGrabber = std::make_unique<X11KeyGrabber>()).get();
    if (!m_services.accessibilityTrust)
        m_services.accessibilityTrust = (m_ownAccessibilityTrust = std::make_unique<X11AccessibilityTrust>()).get();
    if (!m_services.audioOutput)
        m_services.audioOutput = (m_ownAudioOutput = std::make_unique<PulseAudioOutput>()).get();
    if (!m_services.brightness)
        m_services.brightness = (m_ownBrightness = std::make_unique<SysfsBrightness>()).get();
    m_mediaKeys = std::make_unique<MediaKeyTap>(m_services.keyGrabber, m_services.accessibilityTrust);
    m_volumeBrightness = std::make_unique<VolumeBrightnessController>(*m_services.audioOutput, *m_services.brightness);
}

void IslandModel::installCallbacks()
{
    // Each callback holds the model weakly, e.g.
    //   m_shelf->onChange = weakly(*this, [](IslandModel& model) { model.reactSweep("#0A84FF"); });
    // In this order: track change, clipboard pick, tray change, note typed, note saved, lock,
    // unlock, device connected, power plugged in, media key.
    m_nowPlaying->onTrackChange = weakly(*this, [](IslandModel& model) {
        if (model.m_settings.showSongPeek())
            model.songPeek();
    });
    m_clipboard->onPick = weakly(*this, [](IslandModel& model) { model.reactBlink(QStringLiteral("#30D158"), 2); });
    m_shelf->onChange = weakly(*this, [](IslandModel& model) { model.reactSweep(QStringLiteral("#0A84FF")); });
    m_note->onType = weakly(*this, [](IslandModel& model) { model.reactBlink(QStringLiteral("#FFD60A"), 1); });
    m_note->onSave = weakly(*this, [](IslandModel& model) { model.reactBlink(QStringLiteral("#FFD60A"), 2); });
    m_activityMonitor->onLock = weakly(*this, [](IslandModel& model) { model.showActivity(LiveActivity::lock()); });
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
    m_mediaKeys->onKey = weakly(*this, [](IslandModel& model, MediaKey key) { model.m_volumeBrightness->handle(key); });
    m_volumeBrightness->onIndicator =
        weakly(*this, [](IslandModel& model, const HUDState& shown) { model.showHUD(shown.kind, shown.level); });
}

void IslandModel::subscribeToSettings()
{
    // In this order: media presence from the now-playing snapshot, the clipboard settings, the
    // clipboard switch, the tray settings, the note settings; then the hotkey trigger and the
    // hotkey settings.
    m_wiring.pushMappedDistinct(
        m_nowPlaying->snapshot, [](const NowPlayingSnapshot& snapshot) { return snapshot.hasTrack(); },
        [this](bool present) { applyMediaPresence(present); });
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
        m_shelf->maxItems = Sanitize::count(m_settings.fileTrayMaxItems(), 1);
        m_shelf->removeAfterDrop = m_settings.fileTrayRemoveAfterDrop();
        m_shelf->enforceMaxItems();
    }, m_settings.fileTrayEnabled, m_settings.fileTrayMaxItems, m_settings.fileTrayRemoveAfterDrop);
    m_wiring.pushAfterEveryChange(m_settings, [this] { m_note->configure(m_settings.noteSettings()); });
    m_hotkey->onTrigger = weakly(*this, [](IslandModel& model) { model.quickNoteHotkeyFired(); });
    m_wiring.pushSettings([this] { applyHotkeySettings(); }, m_settings.quickNoteHotkeyKeyCode,
                          m_settings.quickNoteHotkeyModifiers);
}

void IslandModel::applyHotkeySettings()
{
    const qint64 keyCode = m_settings.quickNoteHotkeyKeyCode();
    const qint64 modifiers = m_settings.quickNoteHotkeyModifiers();
    // Values that do not fit come from outside the program; clamping them would silently pick
    // another key, so the shortcut in force stays.
    if (keyCode < 0 || keyCode > 0xFFFF || modifiers < 0)
        return;
    m_hotkey->setKeyCode(static_cast<uint16_t>(keyCode));
    m_hotkey->setModifiers(static_cast<quint64>(modifiers) & MacKeyTranslation::kModifierMask);
}

void IslandModel::applyMediaPresence(bool present)
{
    withAnimation(mediaPresenceSpring, [&] { hasMedia = present; });
}

// ---- Lifecycle -------------------------------------------------------------------------------

void IslandModel::start()
{
    // In this order: now playing; the clipboard poll when `clipboardEnabled` is on; the file tray;
    // the battery; the live-activity monitor; the media-key tap (installed when trusted,
    // otherwise waiting for the trust); the hotkey.
    m_nowPlaying->start();
    if (m_settings.clipboardEnabled())
        m_clipboard->start();
    m_shelf->start();
    m_battery->start();
    m_activityMonitor->start();
    if (!m_mediaKeys->isInstalled()) {
        if (m_services.accessibilityTrust && m_services.accessibilityTrust->isTrusted())
            m_mediaKeys->installTap();
        else
            m_mediaKeys->observeGrant();
    }
    m_hotkey->start();
}

void IslandModel::stop()
{
    // In this order: now playing; the clipboard poll; the file tray watcher; the power-source
    // monitor; the system monitor; the live-activity monitor, the media-key tap, the hotkey.
    // A pending note autosave is written now: the last keystrokes before quitting are kept.
    m_nowPlaying->stop();
    m_clipboard->stop();
    m_shelf->stop();
    m_note->finishPendingAutosave();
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
}

// ---- State machine ---------------------------------------------------------------------------

Animation IslandModel::expansionSpring() const
{
    const double damping = Sanitize::dampingFraction(m_settings.springDamping(), SettingsDefaults::springDamping);
    return storedSpring(m_settings.springResponse(), 1.0, damping, 0.1);
}

Animation IslandModel::collapseSpring() const { return storedSpring(m_settings.springResponse(), 0.85, 0.9, 0); }

void IslandModel::setState(IslandState target)
{
    const IslandState current = state();
    if (target == current)
        return;
    const Animation animation = target < current ? collapseSpring() : expansionSpring();
    withAnimation(animation, [&] { state = target; });
}

void IslandModel::hoverEntered(bool inside)
{
    if (!inside || !m_settings.expandOnHover())
        return;
    m_collapseTask.cancel();
    m_expandTask.cancel();
    const double delay = Sanitize::duration(m_settings.hoverDelay(), SettingsDefaults::hoverDelay);
    m_expandTask = m_scheduler.after(delay, [this] {
        if (state() == IslandState::expanded)
            return;
        m_peekTask.cancel();
        setState(IslandState::expanded);
    }, this);
}

void IslandModel::hoverChanged(bool inside)
{
    m_collapseTask.cancel();
    if (inside)
        return;
    m_expandTask.cancel();
    const double delay = Sanitize::duration(m_settings.autoCollapse(), SettingsDefaults::autoCollapse);
    m_collapseTask = m_scheduler.after(delay, [this] {
        if (state() == IslandState::expanded)
            setState(IslandState::idle);
    }, this);
}

void IslandModel::songPeek()
{
    if (state() != IslandState::idle || m_scheduler.now() < m_launchSuppressUntil)
        return;
    setState(IslandState::peek);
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
    if (shown.type() == LiveActivity::Case::launch)
        m_launchSuppressUntil = now + IslandOverlays::launchWindow;
    else if (now < m_launchSuppressUntil)
        return; // dropped, not queued

    m_activityTask.cancel();
    m_peekTask.cancel();
    m_expandTask.cancel();
    m_collapseTask.cancel();

    // One handle for both phases, so a newer activity cancels the show and the hold alike.
    auto task = std::make_shared<TaskHandle>();
    *task = m_scheduler.after(Sanitize::duration(delay, 0), [this, task, shown] {
        withAnimation(activityShowSpring, [&] {
            state = IslandState::idle;
            activity = shown;
        });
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
    if (!hud().has_value())
        withAnimation(hudShowSpring, [&] { hud = shown; });
    else
        withAnimation(Animation{}, [&] { hud = shown; });
    m_hudTask = m_scheduler.after(IslandOverlays::hudHold, [this] {
        withAnimation(hudClearSpring, [&] { hud = std::nullopt; });
    }, this);
}

void IslandModel::reactSweep(const QString& hex)
{
    reaction = AuraReaction(AuraReactionKind::sweep(colorFromHex(hex)));
}

void IslandModel::reactBlink(const QString& hex, int times)
{
    reaction = AuraReaction(AuraReactionKind::blink(times, colorFromHex(hex)));
}

// ---- Geometry --------------------------------------------------------------------------------

bool IslandModel::isDropActive() const
{
    return m_shelf && m_shelf->dropActive();
}

QSizeF IslandModel::currentSize() const
{
    if (hud().has_value())
        return IslandOverlays::hudSize;
    if (const auto& shown = activity())
        return IslandOverlays::bannerSize(shown->type());
    const IslandMetrics& geometry = metrics();
    if (state() == IslandState::expanded) {
        const double width = geometry.expandedSize.width();
        if (isDropActive())
            return {width, IslandMetrics::kDropTargetHeight};
        const double height = std::min(geometry.panelSize.height(),
                                       std::max(geometry.expandedSize.height(), expandedContentHeight()));
        return {width, height};
    }
    return hasMedia() ? geometry.collapsedSize : geometry.notchSize;
}

double IslandModel::currentCornerRadius() const
{
    const IslandMetrics& geometry = metrics();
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
    if (on)
        m_system->start();
    else
        m_system->stop();
}
