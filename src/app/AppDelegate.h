#pragma once

#include "core/Subscription.h"
#include "model/IslandModel.h"
#include "model/IslandServices.h"
#include "model/PanelController.h"
#include "model/ViewEnvironment.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class AccessibilityTrust;
class AutomationBackend;
class ColorSchemeSource;
class LoginItemService;
class MenuBarController;
class ScreenLockMonitor;
class ScreenObserver;
class ScreenProvider;
class SettingsModel;
class SettingsWindowController;
class StatusItemHost;
class PointerButtons;
class SystemLog;
class UserDefaults;
class WindowManagerHints;

/// The outside services the application runs on: the real ones in the program (`LinuxServices`),
/// fakes in tests. None is owned.
struct AppEnvironment {
    UserDefaults& defaults;
    LoginItemService& loginItems;
    SystemLog& log;
    Scheduler& scheduler;
    ScreenProvider& screens;
    /// Shared by the panel and the island's lock banners.
    ScreenLockMonitor& screenLock;
    AccessibilityTrust& accessibilityTrust;
    AutomationBackend& automation;
    StatusItemHost& statusItems;
    PanelController::PanelFactory makePanel;
    /// Quits through the event loop, so the termination steps run.
    std::function<void()> requestQuit;
    /// The island's further services, every one set; its `screenLock` and `accessibilityTrust` are
    /// set from above, so the panel and the island share them.
    IslandServices islandServices;
    /// Builds the settings window's content over the views' environment; empty leaves the window's
    /// placeholder.
    std::function<QWidget*(const ViewEnvironment&)> makeSettingsView;
    /// The computer's model name, for the views (see `ViewEnvironment::machineName`).
    QString machineName = QStringLiteral("Computer");
    /// What the settings window tells the window manager; none leaves Qt's own hints.
    WindowManagerHints* windowManagerHints = nullptr;
    /// Whether the desktop, and so its panel, is dark: the tray item's picture follows it. None
    /// draws it for a light panel.
    ColorSchemeSource* colorScheme = nullptr;
    /// Stops every worker of the program for good, at its end (`WorkerPool::stopAll` in the
    /// program); false when one is still running after a short wait. Empty: there is none.
    std::function<bool()> stopWorkers = {};
    /// The pointer's buttons for the views (see `ViewEnvironment::pointerButtons`).
    PointerButtons* pointerButtons = nullptr;
};

/// The application's delegate: what exists from the start (the settings store and the screen
/// observer), what is made on first use (the island model, the panel, the tray item, the settings
/// window), the start-up sequence, the first-launch welcome and the clean-up at termination.
/// Main thread only.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    /// Makers of the members built on first use and of the screen observer; an empty one builds the
    /// real member over the environment.
    struct Factories {
        std::function<std::unique_ptr<IslandModel>(SettingsModel&)> model;
        std::function<std::unique_ptr<PanelController>(const ViewEnvironment&)> panelController;
        std::function<std::unique_ptr<MenuBarController>()> menuBarController;
        std::function<std::unique_ptr<SettingsWindowController>(const ViewEnvironment&)> settingsWindowController;
        std::function<std::unique_ptr<ScreenObserver>()> screenObserver;
    };

    /// Stops the program, naming the field, when a service of the island is missing.
    explicit AppDelegate(AppEnvironment environment, Factories factories = {}, QObject* parent = nullptr);
    ~AppDelegate() override;

    /// The start-up sequence, once the event loop runs.
    void didFinishLaunching();
    /// The clean-up, when the application is about to quit; the workers are stopped in it.
    void willTerminate();
    /// The clean-up of what outlasts the process, when it ends without quitting (its X connection
    /// broke): drops under way are abandoned with their partial copies, the workers stopped, saved
    /// notes and settings not yet written are written, and with "Keep files" off the tray's files
    /// are deleted. It works on files only: no view, painter, font or other object of the GUI is
    /// reached, and nothing that listens is told.
    void connectionLost();
    /// False when a worker was still running after the clean-up stopped them: the process must
    /// then end without tearing down its objects, which that worker may still use.
    bool workersStopped() const { return m_workersStopped; }

    SettingsModel& settings() const { return *m_settings; }
    IslandModel& model();
    PanelController& panelController();
    MenuBarController& menuBarController();
    SettingsWindowController& settingsWindowController();
    ScreenObserver& screenObserver() const { return *m_screenObserver; }
    /// What the island's and the settings window's views are built over (makes the model).
    ViewEnvironment viewEnvironment();

    /// Opens the settings window; does nothing once the delegate is gone.
    std::function<void()> openSettingsAction();

    static constexpr const char* onboardedKey = "hasOnboarded";

private:
    void welcomeFirstLaunch();
    void stopWorkers();

    AppEnvironment m_environment;
    Factories m_factories;

    std::unique_ptr<SettingsModel> m_settings;
    std::unique_ptr<IslandModel> m_model;
    std::unique_ptr<PanelController> m_panelController;
    std::unique_ptr<MenuBarController> m_menuBarController;
    std::unique_ptr<SettingsWindowController> m_settingsWindowController;
    std::unique_ptr<ScreenObserver> m_screenObserver;
    std::vector<Subscription> m_cancellables;
    bool m_workersStopped = true;
};
