#pragma once

/// The pointer's buttons as the display server holds them now, whichever window got their
/// presses and releases: a release taken by a menu, another program's grab or the window
/// manager is seen here all the same. One question to the server per call: ask on an event, never
/// on a timer.
class PointerButtons {
public:
    virtual ~PointerButtons() = default;

    /// True while the primary (left) button is held down.
    virtual bool isLeftButtonDown() const = 0;
};
