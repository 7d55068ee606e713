/*
 * Rewrites the Motif window manager hints Qt placed on a window so the window manager offers only
 * move, minimise and close, without resize handles or a maximise button. It reads the existing
 * _MOTIF_WM_HINTS property, changes the functions and decorations fields, and writes all five
 * fields back on Qt's connection, so the input mode and status fields Qt set are kept.
 */
#include "platform/linux/X11WindowManagerHints.h"

#include "platform/linux/X11PanelHints.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace {

// The layout and bits of the Motif window manager hints.
constexpr uint32_t kHintsFunctions = 1u << 0;
constexpr uint32_t kHintsDecorations = 1u << 1;
constexpr uint32_t kFunctionMove = 1u << 2;
constexpr uint32_t kFunctionMinimize = 1u << 3;
constexpr uint32_t kFunctionClose = 1u << 5;
constexpr uint32_t kDecorationAll = 1u << 0;
constexpr uint32_t kDecorationBorder = 1u << 1;
constexpr uint32_t kDecorationResizeHandles = 1u << 2;
constexpr uint32_t kDecorationTitle = 1u << 3;
constexpr uint32_t kDecorationMenu = 1u << 4;
constexpr uint32_t kDecorationMinimize = 1u << 5;
constexpr uint32_t kDecorationMaximize = 1u << 6;
constexpr int kFieldCount = 5; // flags, functions, decorations, input mode, status

using MotifHints = std::array<uint32_t, kFieldCount>;

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

/// The hints Qt wrote for the window; all zero when there are none.
MotifHints readHints(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t atom)
{
    // Only the first five 32-bit fields are asked for; a property in another format, or one
    // shorter than that, counts as absent.
    MotifHints hints{};
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, atom, atom, 0, kFieldCount), nullptr);
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= int(sizeof(hints)))
        std::memcpy(hints.data(), xcb_get_property_value(reply), sizeof(hints));
    std::free(reply);
    return hints;
}

} // namespace

void X11WindowManagerHints::offerOnlyMoveMinimiseClose(WId window)
{
    xcb_connection_t* connection = X11PanelHints::xcbConnection();
    if (!connection || window == 0)
        return;
    const auto id = static_cast<xcb_window_t>(window);
    const xcb_atom_t atom = internAtom(connection, "_MOTIF_WM_HINTS");
    if (atom == XCB_ATOM_NONE)
        return;
    MotifHints hints = readHints(connection, id, atom);
    // Setting the functions flag makes the window manager honour the functions field, which then
    // lists the only functions allowed.
    hints[0] |= kHintsFunctions;
    hints[1] = kFunctionMove | kFunctionMinimize | kFunctionClose;
    // Qt's decorations are kept (title, border, menu, minimise button), without the resize
    // handles and the maximise button.
    if (!(hints[0] & kHintsDecorations) || (hints[2] & kDecorationAll)) {
        hints[0] |= kHintsDecorations;
        hints[2] = kDecorationBorder | kDecorationTitle | kDecorationMenu | kDecorationMinimize;
    }
    // Also strips the resize handles and maximise from a list Qt wrote itself: border, title,
    // menu, minimise and maximise keep all but maximise.
    hints[2] &= ~(kDecorationResizeHandles | kDecorationMaximize);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom, atom, 32, kFieldCount, hints.data());
    xcb_flush(connection);
}
