#include "app/AppDelegate.h"

#include "app/MenuBarController.h"
#include "app/ScreenObserver.h"
#include "app/SettingsWindowController.h"
#include "controllers/ClipboardController.h"
#include "controllers/NoteController.h"
#include "controllers/ShelfController.h"
#include "core/UserDefaults.h"
#include "island/IslandView.h"
#include "island/PassthroughHostingView.h"
#include "model/Permissions.h"
#include "model/SettingsModel.h"
#include "platform/AccessibilityTrust.h"

#include <QGuiApplication>
#include <QPointer>

AppDelegate::AppDelegate(AppEnvironment environment, Factories factories, QObject* parent)
    : QObject(parent), m_environment(std::move(environment)), m_factories(std::move(factories))
{
    m_environment.islandServices.screenLock = &m_environment.screenLock;
    m_environment.islandServices.accessibilityTrust = &m_environment.accessibilityTrust;
    m_environment.islandServices.requireComplete();
    m_settings = std::make_unique<SettingsModel>(m_environment.defaults, m_environment.loginItems, m_environment.log);
    m_screenObserver = m_factories.screenObserver ? m_factories.screenObserver()
                                                  : std::make_unique<ScreenObserver>(m_environment.screens);
}

AppDelegate::~AppDelegate()
{
    // Subscriptions and the members that hold on to the model go before the model, the model
    // before the settings store.
    m_cancellables.clear();
    m_screenObserver.reset();
    m_settingsWindowController.reset();
    m_menuBarController.reset();
    m_panelController.reset();
    m_model.reset();
}

// ---- Members made on first use -----------------------------------------------------------------

IslandModel& AppDelegate::model()
{
    if (!m_model) {
        m_model = m_factories.model ? m_factories.model(*m_settings)
                                    : std::make_unique<IslandModel>(*m_settings, m_environment.scheduler,
                                                                    m_environment.islandServices);
    }
    return *m_model;
}

PanelController& AppDelegate::panelController()
{
    if (!m_panelController) {
        m_panelController =
            m_factories.panelController
                ? m_factories.panelController(viewEnvironment())
                : std::make_unique<PanelController>(viewEnvironment(), m_environment.screenLock,
                                                    m_environment.makePanel, &PassthroughHostingView::create);
        IslandView::hostIn(*m_panelController);
    }
    return *m_panelController;
}

MenuBarController& AppDelegate::menuBarController()
{
    if (!m_menuBarController) {
        m_menuBarController = m_factories.menuBarController
                                  ? m_factories.menuBarController()
                                  : std::make_unique<MenuBarController>(m_environment.statusItems,
                                                                        m_environment.requestQuit,
                                                                        m_environment.colorScheme);
    }
    return *m_menuBarController;
}

SettingsWindowController& AppDelegate::settingsWindowController()
{
    if (!m_settingsWindowController) {
        m_settingsWindowController = m_factories.settingsWindowController
                                         ? m_factories.settingsWindowController(viewEnvironment())
                                         : std::make_unique<SettingsWindowController>(viewEnvironment());
        if (m_environment.makeSettingsView)
            m_settingsWindowController->makeSettingsView = m_environment.makeSettingsView;
        m_settingsWindowController->windowManagerHints = m_environment.windowManagerHints;
    }
    return *m_settingsWindowController;
}

ViewEnvironment AppDelegate::viewEnvironment()
{
    const IslandServices& services = m_environment.islandServices;
    return ViewEnvironment{
        model(),
        *m_settings,
        m_environment.scheduler,
        *services.pasteboard,
        *services.workspace,
        *services.shelf.revealer,
        m_environment.screens,
        m_environment.accessibilityTrust,
        m_environment.automation,
        m_environment.requestQuit,
        m_environment.machineName,
        m_environment.pointerButtons,
    };
}

std::function<void()> AppDelegate::openSettingsAction()
{
    return [self = QPointer<AppDelegate>(this)] {
        if (self)
            self->settingsWindowController().show();
    };
}

// ---- Start-up and termination ------------------------------------------------------------------

void AppDelegate::didFinishLaunching()
{
    // The accessory policy: quitting never follows the last window closing (the settings window
    // is the only ordinary one), and the panel stays out of the taskbar by itself.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    const QPointer<AppDelegate> self(this);

    menuBarController().onOpenSettings = openSettingsAction();
    model().onOpenSettings = openSettingsAction();

    menuBarController().setVisible(m_settings->showMenuBarIcon());
    m_cancellables.push_back(m_settings->showMenuBarIcon.subscribeLaterDistinct([self](bool visible) {
        if (self)
            self->menuBarController().setVisible(visible);
    }));

    panelController().showPanel();

    screenObserver().onChange = [self] {
        if (self)
            self->panelController().repositionPanel();
    };
    screenObserver().start();

    // Subscribers are told after the new value is stored, so the panel is placed for it.
    m_cancellables.push_back(m_settings->displayTarget.subscribeLaterDistinct([self](const QString&) {
        if (self)
            self->panelController().repositionPanel();
    }));

    model().showActivity(LiveActivity::launch(), 0);
    model().start();

    if (!m_environment.defaults.boolForKey(QString::fromLatin1(onboardedKey)))
        welcomeFirstLaunch();
}

void AppDelegate::welcomeFirstLaunch()
{
    m_environment.defaults.setBool(QString::fromLatin1(onboardedKey), true);
    settingsWindowController().show();
    if (!m_environment.accessibilityTrust.isTrusted())
        m_environment.accessibilityTrust.requestTrust();
    Permissions::requestAutomation(m_environment.automation, {});
}

void AppDelegate::willTerminate()
{
    if (m_settings->clipboardClearOnQuit())
        model().clipboard().items = QList<ClipItem>{};
    // Drops under way are cut short here, and pending writes stored.
    model().stop();
    screenObserver().stop();
    // After the steps that cut the workers' jobs short, before the objects they report to go.
    stopWorkers();
    // With the drop worker stopped nothing more lands: the folder is as it stays.
    model().shelf().cleanUpFolderUnseen(!m_settings->fileTrayPersist());
    // Last: the steps above may write too.
    m_environment.defaults.flushPendingWrites();
}

void AppDelegate::connectionLost()
{
    // The windows, grabs and bus names go with the connection and the process; the tray's files
    // and what the settings file has not taken yet would not. Qt's GUI is past use by now, and a
    // view may hear of any published change: what runs here goes to the files straight.
    m_environment.defaults.stopReporting();
    // Drops under way are cut short first, so the worker that copies them stops with the others.
    if (m_model)
        m_model->shelf().stop();
    stopWorkers();
    // A model never made has nothing of its own to clean up.
    if (m_model) {
        m_model->shelf().cleanUpFolderUnseen(!m_settings->fileTrayPersist());
        m_model->note().finishPendingWrites();
    }
    m_environment.defaults.flushPendingWrites();
}

void AppDelegate::stopWorkers()
{
    if (m_environment.stopWorkers)
        m_workersStopped = m_environment.stopWorkers();
}
