#include "app/QuillhavenApp.h"

#include "app/AbruptExitHandler.h"
#include "app/AppDelegate.h"
#include "app/LinuxServices.h"
#include "paint/ApplicationIcon.h"
#include "paint/Fonts.h"
#include "platform/InstanceGuard.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

/// Ends the process at once, its objects left as they are, when a worker still runs after the
/// clean-up: tearing them down under it would crash. The clean-up has written what outlasts the
/// process by then.
void leaveAtOnceIfWorkersRun(const AppDelegate& delegate, int exitCode)
{
    if (delegate.workersStopped())
        return;
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

} // namespace

int QuillhavenApp::run(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // No application display name: the desktop would append it to every window title, and the
    // settings window is titled "Nimbrel Settings" exactly.
    QCoreApplication::setApplicationName(QStringLiteral("Quillhaven"));
    QGuiApplication::setWindowIcon(ApplicationIcon::icon());
    // An accessory: no window of ours is a main window, so closing the last one never quits.
    QApplication::setQuitOnLastWindowClosed(false);
    Fonts::registerInter();

    // One running copy: a later launch hands over to it before any window, tray item or other
    // service exists.
    const std::unique_ptr<InstanceGuard> instanceGuard = LinuxServices::makeInstanceGuard();
    if (instanceGuard->claim() != InstanceGuard::Claim::claimed)
        return 0;

    // Made before the delegate and destroyed after it: every service outlives what is built over it.
    LinuxServices services;
    services.onTerminationSignal([] { QCoreApplication::quit(); });

    AppDelegate delegate(services.appEnvironment([] {
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    }));

    QTimer::singleShot(0, &delegate, &AppDelegate::didFinishLaunching);
    // Queued: a request that arrived during start-up runs after the start-up sequence.
    QObject::connect(instanceGuard.get(), &InstanceGuard::showSettingsRequested, &delegate,
                     delegate.openSettingsAction(), Qt::QueuedConnection);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::willTerminate);
    // When the X server goes away, Qt ends the process with exit(1) from inside the event loop and
    // the quit path above never runs.
    AbruptExitHandler connectionLoss([&delegate] {
        delegate.connectionLost();
        leaveAtOnceIfWorkersRun(delegate, 1);
    });
    const int exitCode = app.exec();
    connectionLoss.disarm();
    leaveAtOnceIfWorkersRun(delegate, exitCode);
    return exitCode;
}
