#pragma once

#include <xcb/xproto.h>

/// Lends a window the X server's keyboard focus and gives it back: `take` remembers which window
/// had the focus (and which one the window manager called active), `handBack` returns it there
/// if that window is still shown and the focus has stayed where it was lent. Does nothing
/// without an X connection.
class X11KeyboardFocus {
public:
    /// Moves the keyboard focus to `window`. Taken again while it is still lent, the window that
    /// had it first is the one remembered.
    void take(xcb_window_t window);
    /// Returns the focus `window` was lent to the window it came from, when `window` still has
    /// it and the other is still shown; otherwise leaves it where it is. Forgets the lender
    /// either way.
    void handBack(xcb_window_t window);
    /// Whether the focus was lent and not handed back or forgotten since.
    bool isLent() const { return m_lent; }

    /// The window holding the keyboard focus now: a window, or none (0) or the pointer's root (1).
    static xcb_window_t inputFocus();
    /// The window the window manager calls active (`_NET_ACTIVE_WINDOW`), or none.
    static xcb_window_t activeWindow();

private:
    xcb_window_t m_previousFocus = XCB_NONE;
    xcb_window_t m_previousActive = XCB_NONE;
    bool m_lent = false;
};
