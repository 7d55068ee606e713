/*
 * Builds the Linux implementation of each outside service in the constructor's initialiser list,
 * keeps ownership in unique_ptr members, and lends references or raw pointers to them through
 * appEnvironment and islandServices. Members are initialised in header declaration order, so later
 * ones can use earlier ones: the scheduler feeds the defaults store and the screen provider, the
 * artwork directory feeds the script runner, and the runner feeds the queue. makeInstanceGuard is
 * static and touches no member, so it can run before any service exists.
 */
#include "app/LinuxServices.h"

#include "app/AppDelegate.h"
#include "app/QtScreenProvider.h"
#include "controllers/NoteController.h"
#include "controllers/NowPlayingController.h"
#include "controllers/RandomSource.h"
#include "controllers/ShelfController.h"
#include "core/JsonFileUserDefaults.h"
#include "core/QtScheduler.h"
#include "core/ReleasableCaches.h"
#include "core/WorkerPool.h"
#include "paint/IslandShape.h"
#include "settings/SettingsView.h"
#include "platform/ScriptQueue.h"
#include "platform/linux/BlueZConnectWatcher.h"
#include "platform/linux/DBusScreenLockMonitor.h"
#include "platform/linux/DmiMachineName.h"
#include "platform/linux/FileManagerRevealer.h"
#include "platform/linux/GlibcHeap.h"
#include "platform/linux/HwmonSmcTransport.h"
#include "platform/linux/ImageThumbnailer.h"
#include "platform/linux/InotifyFolderWatcher.h"
#include "platform/linux/MprisNotificationBridge.h"
#include "platform/linux/MprisScriptHost.h"
#include "platform/linux/NetworkHttpClient.h"
#include "platform/linux/NotchPanel.h"
#include "platform/linux/X11PointerButtons.h"
#include "platform/linux/PortalColorSchemeSource.h"
#include "platform/linux/PosixFileOps.h"
#include "platform/linux/ProcSystemStats.h"
#include "platform/linux/PulseAudioOutput.h"
#include "platform/linux/QClipboardPasteboard.h"
#include "platform/linux/QtStatusItemHost.h"
#include "platform/linux/SessionBusAutomationBackend.h"
#include "platform/linux/SessionInstanceGuard.h"
#include "platform/linux/StandardErrorSystemLog.h"
#include "platform/linux/SysfsBrightness.h"
#include "platform/linux/TerminationSignals.h"
#include "platform/linux/UPowerPowerSource.h"
#include "platform/linux/X11AccessibilityTrust.h"
#include "platform/linux/X11KeyGrabber.h"
#include "platform/linux/X11WindowManagerHints.h"
#include "platform/linux/XdgAutostartLoginItemService.h"
#include "platform/linux/XdgWorkspace.h"

#include <QCoreApplication>
#include <QDBusConnection>

namespace {
/// What the panel is cut to on a display that shows no translucency: the island's own outline.
QPainterPath islandOutline(const QRectF& rect, double bottomRadius)
{
    // A stateless free function, so NotchPanel receives only its address and each panel the
    // factory makes uses the same outline rule.
    return IslandShape::outline(rect, bottomRadius);
}
} // namespace

// This list runs in the header's declaration order; m_scheduler, m_artworkDirectory and
// m_scriptRunner must stay declared before the members that read them. An empty private directory
// gives the runner an empty artwork path.
LinuxServices::LinuxServices()
    : m_terminationSignals(std::make_unique<TerminationSignals>()),
      m_scheduler(std::make_unique<QtScheduler>()),
      m_defaults(std::make_unique<JsonFileUserDefaults>(JsonFileUserDefaults::standardPath(), m_scheduler.get())),
      m_loginItems(std::make_unique<XdgAutostartLoginItemService>(QCoreApplication::applicationFilePath())),
      m_log(std::make_unique<StandardErrorSystemLog>()),
      m_screens(std::make_unique<QtScreenProvider>(*m_scheduler)),
      m_screenLock(
          std::make_unique<DBusScreenLockMonitor>(QDBusConnection::systemBus(), QDBusConnection::sessionBus())),
      m_accessibilityTrust(std::make_unique<X11AccessibilityTrust>()),
      m_automation(std::make_unique<SessionBusAutomationBackend>()),
      m_statusItems(std::make_unique<QtStatusItemHost>()),
      m_bluetooth(std::make_unique<BlueZConnectWatcher>(QDBusConnection::systemBus())),
      m_powerSource(std::make_unique<UPowerPowerSource>(QDBusConnection::systemBus())),
      m_keyGrabber(std::make_unique<X11KeyGrabber>()),
      m_audioOutput(std::make_unique<PulseAudioOutput>()),
      m_brightness(std::make_unique<SysfsBrightness>()),
      m_systemStats(std::make_unique<ProcSystemStats>()),
      m_sensors(std::make_unique<HwmonSmcTransport>()),
      m_random(std::make_unique<StdRandomSource>()),
      m_pasteboard(std::make_unique<QClipboardPasteboard>()),
      m_fileOps(std::make_unique<PosixFileOps>()),
      m_thumbnailer(std::make_unique<ImageThumbnailer>()),
      m_revealer(std::make_unique<FileManagerRevealer>()),
      m_artworkDirectory(MprisScriptHost::privateRuntimeDirectory()),
      m_scriptRunner(std::make_unique<MprisScriptHost>(
          QDBusConnection::sessionBus(),
          m_artworkDirectory.isEmpty() ? QString() : NowPlayingController::artworkPathIn(m_artworkDirectory))),
      m_scripts(std::make_unique<ScriptQueue>(*m_scriptRunner)),
      m_playerNotifications(std::make_unique<MprisNotificationBridge>(QDBusConnection::sessionBus())),
      m_workspace(std::make_unique<XdgWorkspace>()),
      m_http(std::make_unique<NetworkHttpClient>()),
      m_colorScheme(std::make_unique<PortalColorSchemeSource>(QDBusConnection::sessionBus())),
      m_windowManagerHints(std::make_unique<X11WindowManagerHints>()),
      m_pointerButtons(std::make_unique<X11PointerButtons>()),
      m_freedHeapReturn(ReleasableCaches::shared().addAfterRelease(&returnFreedHeap))
{
    // Runs once, in the constructor body, after the heap-return hook in the last initialiser is
    // registered.
    keepLargeBlocksOutOfTheHeap();
}

LinuxServices::~LinuxServices() = default;

// Needs no instance, so the caller can claim the single running copy before building any service;
// the lock file sits beside the settings file, named after it plus ".lock".
std::unique_ptr<InstanceGuard> LinuxServices::makeInstanceGuard()
{
    // One writer per settings file, also across sessions: each copy rewrites the whole file.
    return std::make_unique<SessionInstanceGuard>(QDBusConnection::sessionBus(),
                                                  SessionInstanceGuard::standardLockDirectory(),
                                                  JsonFileUserDefaults::standardPath() + QStringLiteral(".lock"));
}

void LinuxServices::onTerminationSignal(std::function<void()> quit)
{
    // The lambda owns the moved callback and ignores the signal number; the watcher is the
    // connection's context. A second call adds another handler alongside the first.
    QObject::connect(m_terminationSignals.get(), &TerminationSignals::received, m_terminationSignals.get(),
                     [quit = std::move(quit)](int) { quit(); });
}

// The returned environment holds references into this object and must not outlive it; the panel
// factory makes a new NotchPanel on each call, and the settings-view factory holds the colour
// scheme by raw pointer.
AppEnvironment LinuxServices::appEnvironment(std::function<void()> requestQuit)
{
    return AppEnvironment{
        *m_defaults,
        *m_loginItems,
        *m_log,
        *m_scheduler,
        *m_screens,
        *m_screenLock,
        *m_accessibilityTrust,
        *m_automation,
        *m_statusItems,
        [] { return std::make_unique<NotchPanel>(&islandOutline); },
        std::move(requestQuit),
        islandServices(),
        [scheme = m_colorScheme.get()](const ViewEnvironment& views) { return new SettingsView(views, *scheme); },
        // Read once: the firmware's name does not change while the program runs.
        dmiMachineName(),
        m_windowManagerHints.get(),
        m_colorScheme.get(),
        // A thumbnail or a picture still being read is not worth holding up the end for: quitting
        // stays prompt.
        [] { return WorkerPool::stopAll(std::chrono::milliseconds(500)); },
        m_pointerButtons.get(),
    };
}

// Builds a new value on each call: the service pointers are borrowed from the members, while
// noteFolders is a fresh shared object from NoteFolders::standard().
IslandServices LinuxServices::islandServices() const
{
    IslandServices services;
    services.screenLock = m_screenLock.get();
    services.bluetooth = m_bluetooth.get();
    services.powerSource = m_powerSource.get();
    services.keyGrabber = m_keyGrabber.get();
    services.accessibilityTrust = m_accessibilityTrust.get();
    services.audioOutput = m_audioOutput.get();
    services.brightness = m_brightness.get();
    services.systemStats = m_systemStats.get();
    services.sensors = m_sensors.get();
    services.random = m_random.get();
    services.pasteboard = m_pasteboard.get();
    services.noteFolders = std::make_shared<const NoteFolders>(NoteFolders::standard());
    services.shelf.fileOps = m_fileOps.get();
    services.shelf.thumbnailer = m_thumbnailer.get();
    services.shelf.revealer = m_revealer.get();
    services.shelf.log = m_log.get();
    services.shelf.screens = m_screens.get();
    // Stores a function address, not a watcher: the shelf opens its watchers itself through
    // InotifyFolderWatcher::open.
    services.shelf.watcherFactory = &InotifyFolderWatcher::open;
    // One registry with the painting's own caches (blurs, badges), which join it by themselves.
    services.caches = &ReleasableCaches::shared();
    // The shelf gets the same registry pointer set just above.
    services.shelf.caches = services.caches;
    // Resolved from ShelfController each time these services are built.
    services.shelf.trayDir = ShelfController::trayDirectory();
    // The Desktop is looked up when a folder is made there: its name can still change after
    // start-up (xdg-user-dirs-update runs at the start of the session too).
    services.scripts = m_scripts.get();
    services.playerNotifications = m_playerNotifications.get();
    services.workspace = m_workspace.get();
    services.http = m_http.get();
    // The same string the script runner's artwork path was built from, so both name one folder;
    // empty when MprisScriptHost::privateRuntimeDirectory returned empty.
    services.artworkDirectory = m_artworkDirectory;
    return services;
}
