#pragma once

#include <functional>

/// Runs one clean-up when the process leaves through `exit()` while this is armed (from its
/// construction until `disarm` or its destruction). Qt's X11 platform plugin ends the process that
/// way, from inside the event loop, when its X connection breaks (the X server went away at the
/// end of a desktop session), so the application's quit path never runs.
///
/// The clean-up runs on the thread that called `exit()` with every object of the program still
/// in place but the event loop gone: it should do what outlasts the process (files) and no more.
/// One handler is armed at a time.
class AbruptExitHandler {
public:
    explicit AbruptExitHandler(std::function<void()> cleanUp);
    ~AbruptExitHandler();
    AbruptExitHandler(const AbruptExitHandler&) = delete;
    AbruptExitHandler& operator=(const AbruptExitHandler&) = delete;

    void disarm();
    bool isArmed() const;

private:
    static void runArmed();
};
