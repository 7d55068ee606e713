/*
 * Lends the keyboard focus to one of the program's windows and gives it back afterwards, using the
 * xcb connection that X11PanelHints provides. take records the focused window and the window
 * manager's active window, then focuses the given window. handBack, called with that same window,
 * restores the recorded windows only if the focus is still on it. It prefers an activation request
 * through the window manager and falls back to setting the focus directly. m_lent pairs the two
 * calls.
 */
#include "platform/linux/X11KeyboardFocus.h"

#include "platform/linux/X11PanelHints.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace {

struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

xcb_atom_t atom(xcb_connection_t* xcb, const char* name)
{
    // only_if_exists is 0, so the server creates the atom if it does not know it yet; a failed
    // reply gives XCB_ATOM_NONE.
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(xcb, xcb_intern_atom(xcb, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

/// A window that exists and is shown (the focus can only go to such a window).
bool isViewable(xcb_connection_t* xcb, xcb_window_t window)
{
    // PointerRoot is a focus mode rather than a window, so it cannot be queried and counts as not
    // viewable.
    if (window == XCB_NONE || window == XCB_INPUT_FOCUS_POINTER_ROOT)
        return false;
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(xcb, xcb_get_window_attributes(xcb, window), &error));
    std::free(error);
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

/// Whether the window manager takes `_NET_ACTIVE_WINDOW` requests.
bool windowManagerActivates(xcb_connection_t* xcb, xcb_window_t root)
{
    const xcb_atom_t supported = atom(xcb, "_NET_SUPPORTED");
    const xcb_atom_t active = atom(xcb, "_NET_ACTIVE_WINDOW");
    // Reads up to 1024 atoms of _NET_SUPPORTED; a missing property or a format other than 32 means
    // no support.
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(xcb, xcb_get_property(xcb, 0, root, supported, XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (!reply || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes, and each atom takes four of them.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < count; ++i) {
        if (atoms[i] == active)
            return true;
    }
    return false;
}

void setInputFocus(xcb_connection_t* xcb, xcb_window_t window)
{
    // Checked, so a window that went away in between costs no error in Qt's event queue.
    std::free(xcb_request_check(
        xcb, xcb_set_input_focus_checked(xcb, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME)));
}

void requestActivation(xcb_connection_t* xcb, xcb_window_t root, xcb_window_t window, xcb_window_t current)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    // In this client message, data32[0] is the source indication, [1] the timestamp and [2] the
    // requester's currently active window.
    message.format = 32;
    message.window = window;
    message.type = atom(xcb, "_NET_ACTIVE_WINDOW");
    // Asked for on the user's behalf (source 2): the user's own window, which they were using
    // before they reached for the island, so no focus-stealing rule should hold it back.
    message.data.data32[0] = 2;
    message.data.data32[1] = XCB_CURRENT_TIME;
    message.data.data32[2] = current;
    // The message goes to the root with the substructure masks, where the window manager receives
    // such requests.
    xcb_send_event(xcb, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
}

} // namespace

xcb_window_t X11KeyboardFocus::inputFocus()
{
    xcb_connection_t* xcb = X11PanelHints::xcbConnection();
    if (!xcb)
        return XCB_NONE;
    Reply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(xcb, xcb_get_input_focus(xcb), nullptr));
    return reply ? reply->focus : xcb_window_t(XCB_NONE);
}

xcb_window_t X11KeyboardFocus::activeWindow()
{
    xcb_connection_t* xcb = X11PanelHints::xcbConnection();
    const xcb_window_t root = X11PanelHints::rootWindow();
    if (!xcb || root == XCB_WINDOW_NONE)
        return XCB_NONE;
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        xcb, xcb_get_property(xcb, 0, root, atom(xcb, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1), nullptr));
    // A missing property or an empty value means there is no active window.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return XCB_NONE;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

void X11KeyboardFocus::take(xcb_window_t window)
{
    xcb_connection_t* xcb = X11PanelHints::xcbConnection();
    if (!xcb || window == XCB_NONE)
        return;
    const xcb_window_t focus = inputFocus();
    // The previous focus is recorded only when the focus actually moves. A second take on the same
    // window therefore keeps the state saved by the first.
    if (focus != window) {
        m_previousFocus = focus;
        const xcb_window_t active = activeWindow();
        // The active window is not restored later when it is the window being focused.
        m_previousActive = active == window ? xcb_window_t(XCB_NONE) : active;
        m_lent = true;
    }
    setInputFocus(xcb, window);
    xcb_flush(xcb);
}

void X11KeyboardFocus::handBack(xcb_window_t window)
{
    // The flag is cleared first, so each take is handed back at most once, even when nothing ends
    // up restored.
    if (!std::exchange(m_lent, false))
        return;
    xcb_connection_t* xcb = X11PanelHints::xcbConnection();
    const xcb_window_t root = X11PanelHints::rootWindow();
    if (!xcb || root == XCB_WINDOW_NONE)
        return;
    // The user moved on to another window meanwhile: the focus is theirs to keep there.
    if (inputFocus() != window)
        return;
    // Activation goes through the window manager only when the old active window is still shown
    // and the manager supports it. Otherwise the old focus is set directly, with PointerRoot
    // allowed explicitly because isViewable rejects it.
    if (isViewable(xcb, m_previousActive) && windowManagerActivates(xcb, root))
        requestActivation(xcb, root, m_previousActive, window);
    else if (isViewable(xcb, m_previousFocus) || m_previousFocus == XCB_INPUT_FOCUS_POINTER_ROOT)
        setInputFocus(xcb, m_previousFocus);
    xcb_flush(xcb);
}
