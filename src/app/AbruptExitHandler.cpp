#include "app/AbruptExitHandler.h"

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

std::function<void()>& armedCleanUp()
{
    static std::function<void()> cleanUp;
    return cleanUp;
}

QtMessageHandler& previousMessageHandler()
{
    static QtMessageHandler previous = nullptr;
    return previous;
}

bool onMainThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

} // namespace

AbruptExitHandler::AbruptExitHandler(std::function<void()> cleanUp)
{
    armedCleanUp() = std::move(cleanUp);
    // Registered once per process, after the clean-up's holder was made, so exit() runs it while
    // the holder still exists; it does nothing while no handler is armed.
    static const bool registered = std::atexit(&AbruptExitHandler::runArmed) == 0;
    (void)registered;
    // WORKAROUND: Qt's X11 plugin warns "The X11 connection broke …" and calls exit() right
    // after. By the time exit() reaches the handler above it has torn down every static object
    // made since start-up (image decoders, the MIME database, font caches), which worker threads
    // may still be using: the warning is the last moment with all of them in place.
    static const bool watching = [] {
        previousMessageHandler() = qInstallMessageHandler(&AbruptExitHandler::watchMessages);
        return true;
    }();
    (void)watching;
}

AbruptExitHandler::~AbruptExitHandler() { disarm(); }

void AbruptExitHandler::disarm() { armedCleanUp() = nullptr; }

bool AbruptExitHandler::isArmed() const { return static_cast<bool>(armedCleanUp()); }

bool AbruptExitHandler::announcesConnectionLoss(const char* message)
{
    static constexpr char announcement[] = "The X11 connection broke";
    return message && std::strncmp(message, announcement, sizeof announcement - 1) == 0;
}

void AbruptExitHandler::watchMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (const QtMessageHandler previous = previousMessageHandler())
        previous(type, context, message);
    // Only the main thread's: the clean-up works on its objects.
    if (type == QtWarningMsg && onMainThread() && announcesConnectionLoss(qPrintable(message)))
        runArmed();
}

void AbruptExitHandler::runArmed()
{
    // Taken first: whatever the clean-up does, it runs once.
    const std::function<void()> cleanUp = std::exchange(armedCleanUp(), nullptr);
    if (cleanUp)
        cleanUp();
}
