#pragma once

#include <QList>
#include <QRect>
#include <QRegion>
#include <QWindow>

#include <optional>

#include <xcb/xproto.h>

/// What the island's panel needs of the X server and the window manager, on the xcb platform.
/// Every call does nothing (or answers "no") on another platform.
namespace X11PanelHints {

/// True when Qt talks to an X server.
bool available();

/// Marks `window` as a dock that stays above other windows, on every desktop, out of the taskbar
/// and the pager. Window managers read these when the window is mapped, so call it before every
/// show.
void applyBeforeMap(WId window);

/// Limits where `window` receives pointer input to `devicePixels` (window coordinates); the rest
/// of the window lets clicks, motion and drops through to whatever is below. An empty region
/// lets everything through. Call it again once the window is mapped: a window manager's frame
/// around it gets the region too.
void setInputRegion(WId window, const QRegion& devicePixels);

/// The input region as the server holds it; absent when it cannot be read.
std::optional<QList<QRect>> inputRegion(WId window);

/// True when a compositing manager runs on the default screen, so translucent pixels show what
/// is below instead of black.
bool hasCompositingManager();

/// Qt's connection to the X server; null on another platform.
xcb_connection_t* xcbConnection();
/// The root window of the default screen; none without a connection.
xcb_window_t rootWindow();
/// The selection a compositing manager of the default screen owns (`_NET_WM_CM_S<n>`).
xcb_atom_t compositingSelection();

} // namespace X11PanelHints
