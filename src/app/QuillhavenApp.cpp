#include "app/QuillhavenApp.h"

#include "app/AppDelegate.h"
#include "app/NotchPanel.h"
#include "app/QtScreenProvider.h"
#include "core/JsonFileUserDefaults.h"
#include "core/QtScheduler.h"
#include "island/Fonts.h"
#include "platform/linux/DBusScreenLockMonitor.h"
#include "platform/linux/QtStatusItemHost.h"
#include "platform/linux/SessionBusAutomationBackend.h"
#include "platform/linux/SessionInstanceGuard.h"
#include "platform/linux/StandardErrorSystemLog.h"
#include "platform/linux/TerminationSignals.h"
#include "platform/linux/X11AccessibilityTrust.h"
#include "platform/linux/XdgAutostartLoginItemService.h"

#include <QApplication>
#include <QDBusConnection>
#include <QTimer>

int QuillhavenApp::run(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quillhaven"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Nimbrel"));
    // An accessory: no window of ours is a main window, so closing the last one never quits.
    QApplication::setQuitOnLastWindowClosed(false);
    Fonts::registerInter();

    // One running copy: a later launch hands over to it before any window or tray item exists.
    SessionInstanceGuard instanceGuard;
    if (instanceGuard.claim() == InstanceGuard::Claim::heldElsewhere)
        return 0;

    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::received, &app, [] { QCoreApplication::quit(); });

    JsonFileUserDefaults defaults(JsonFileUserDefaults::standardPath());
    XdgAutostartLoginItemService loginItems(QCoreApplication::applicationFilePath());
    StandardErrorSystemLog log;
    QtScheduler scheduler;
    QtScreenProvider screens(scheduler);
    DBusScreenLockMonitor screenLock(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
    X11AccessibilityTrust accessibilityTrust;
    SessionBusAutomationBackend automation;
    QtStatusItemHost statusItems;

    AppDelegate delegate(AppEnvironment{
        defaults,
        loginItems,
        log,
        scheduler,
        screens,
        screenLock,
        accessibilityTrust,
        automation,
        statusItems,
        [] { return std::make_unique<NotchPanel>(); },
        [] { QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection); },
    });

    QTimer::singleShot(0, &delegate, &AppDelegate::didFinishLaunching);
    // Queued: a request that arrived during start-up runs after the start-up sequence.
    QObject::connect(&instanceGuard, &InstanceGuard::showSettingsRequested, &delegate, delegate.openSettingsAction(),
                     Qt::QueuedConnection);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::willTerminate);
    return app.exec();
}
