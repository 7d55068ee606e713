#pragma once

#include "core/Subscription.h"
#include "model/IslandServices.h"

#include <functional>
#include <memory>

class AccessibilityTrust;
class AudioOutput;
class AutomationBackend;
class BluetoothConnectWatcher;
class Brightness;
class ColorSchemeSource;
class FileOps;
class FileRevealer;
class HttpClient;
class InstanceGuard;
class KeyGrabber;
class LoginItemService;
class NotificationCenter;
class Pasteboard;
class PointerButtons;
class PowerSource;
class QtScheduler;
class RandomSource;
class ScreenLockMonitor;
class ScreenProvider;
class ScriptQueue;
class ScriptRunner;
class SmcTransport;
class StatusItemHost;
class SystemLog;
class SystemStats;
class TerminationSignals;
class Thumbnailer;
class UserDefaults;
class WindowManagerHints;
class Workspace;
struct AppEnvironment;

/// The composition root: builds every real outside service of the program once, at start-up, and
/// hands them out as the application's environment and the island's services. Nothing else in the
/// program constructs a Linux backend or includes one.
///
/// Made after the QApplication and destroyed after the application delegate, so every service
/// outlives the models and controllers built over it. Among the services themselves the
/// declaration order below is the construction order and its reverse the destruction order:
/// the script queue goes before its runner, since it waits for the script running there.
class LinuxServices {
public:
    LinuxServices();
    ~LinuxServices();
    LinuxServices(const LinuxServices&) = delete;
    LinuxServices& operator=(const LinuxServices&) = delete;

    /// The guard that keeps the program to one running copy; made and claimed before the services.
    static std::unique_ptr<InstanceGuard> makeInstanceGuard();

    /// Calls `quit` on the main loop when SIGTERM, SIGINT or SIGHUP arrives.
    void onTerminationSignal(std::function<void()> quit);

    /// The application's environment over these services, with the real panel window.
    /// `requestQuit` quits through the event loop, so the termination steps run.
    AppEnvironment appEnvironment(std::function<void()> requestQuit);

private:
    IslandServices islandServices() const;

    std::unique_ptr<TerminationSignals> m_terminationSignals;
    std::unique_ptr<QtScheduler> m_scheduler;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<LoginItemService> m_loginItems;
    std::unique_ptr<SystemLog> m_log;
    std::unique_ptr<ScreenProvider> m_screens;
    std::unique_ptr<ScreenLockMonitor> m_screenLock;
    std::unique_ptr<AccessibilityTrust> m_accessibilityTrust;
    std::unique_ptr<AutomationBackend> m_automation;
    std::unique_ptr<StatusItemHost> m_statusItems;

    std::unique_ptr<BluetoothConnectWatcher> m_bluetooth;
    std::unique_ptr<PowerSource> m_powerSource;
    std::unique_ptr<KeyGrabber> m_keyGrabber;
    std::unique_ptr<AudioOutput> m_audioOutput;
    std::unique_ptr<Brightness> m_brightness;
    std::unique_ptr<SystemStats> m_systemStats;
    std::unique_ptr<SmcTransport> m_sensors;
    std::unique_ptr<RandomSource> m_random;
    std::unique_ptr<Pasteboard> m_pasteboard;
    std::unique_ptr<FileOps> m_fileOps;
    std::unique_ptr<Thumbnailer> m_thumbnailer;
    std::unique_ptr<FileRevealer> m_revealer;
    QString m_artworkDirectory;
    std::unique_ptr<ScriptRunner> m_scriptRunner;
    std::unique_ptr<ScriptQueue> m_scripts;
    std::unique_ptr<NotificationCenter> m_playerNotifications;
    std::unique_ptr<Workspace> m_workspace;
    std::unique_ptr<HttpClient> m_http;
    std::unique_ptr<ColorSchemeSource> m_colorScheme;
    std::unique_ptr<WindowManagerHints> m_windowManagerHints;
    std::unique_ptr<PointerButtons> m_pointerButtons;
    /// What the open island's caches let go goes back to the system.
    Subscription m_freedHeapReturn;
};
