#pragma once

#include <QtGlobal>

#include <functional>

class QMessageLogContext;
class QString;

/// Runs one clean-up when the process is about to leave through `exit()` while this is armed (from
/// its construction until `disarm` or its destruction). Qt's X11 platform plugin ends the process
/// that way, from inside the event loop, when its X connection breaks (the X server went away at
/// the end of a desktop session), so the application's quit path never runs.
///
/// The clean-up runs on the main thread just before that `exit()`, when Qt says that the
/// connection broke, while every object of the program, static ones included, is still in place;
/// otherwise (any other `exit()`) from within `exit()`, after static objects made later than this
/// handler have gone. Either way the event loop is over and the GUI past use: it should do what
/// outlasts the process (files) and no more. One handler is armed at a time.
class AbruptExitHandler {
public:
    explicit AbruptExitHandler(std::function<void()> cleanUp);
    ~AbruptExitHandler();
    AbruptExitHandler(const AbruptExitHandler&) = delete;
    AbruptExitHandler& operator=(const AbruptExitHandler&) = delete;

    void disarm();
    bool isArmed() const;

    /// Whether `message`, a warning of Qt's, is the one it gives right before it calls `exit()`
    /// over a broken X connection.
    static bool announcesConnectionLoss(const char* message);

private:
    static void watchMessages(QtMsgType type, const QMessageLogContext& context, const QString& message);
    static void runArmed();
};
