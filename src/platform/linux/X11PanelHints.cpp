/*
 * Writes window manager hints and input shapes on Qt's own X connection for the panel window, and
 * reads back the server state that goes with them. Every public function first fetches that
 * connection through Qt's X11 native interface and returns early, or answers none or false, when
 * there is none, so off X11 they do nothing. Atoms are interned afresh on each call with a
 * blocking round trip, and replies are held in Reply so they are freed on every path. Requests
 * that change state end with a flush so the server has them before the caller goes on, for
 * instance before it maps the window.
 */
#include "platform/linux/X11PanelHints.h"

#include <QByteArray>
#include <QGuiApplication>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// xcb replies are allocated with malloc and must be released with free, not delete; this deleter
// lets unique_ptr do that.
struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// Null both before the QGuiApplication exists and when Qt runs on a platform other than xcb, where
// the X11 native interface is absent.
xcb_connection_t* connection()
{
    if (!qGuiApp)
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Interns `name`, creating the atom when the server does not know it yet (only_if_exists is 0),
// and blocks for the reply; XCB_ATOM_NONE when the request fails.
xcb_atom_t atom(xcb_connection_t* xcb, const QByteArray& name)
{
    const auto cookie = xcb_intern_atom(xcb, 0, static_cast<uint16_t>(name.size()), name.constData());
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(xcb, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Replaces the property with a list of 32-bit atoms; the length passed is the number of atoms, not
// bytes. Not flushed here, so callers flush after their last change.
void setAtoms(xcb_connection_t* xcb, WId window, const QByteArray& property, const std::vector<xcb_atom_t>& values)
{
    xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window), atom(xcb, property),
                        XCB_ATOM_ATOM, 32, static_cast<uint32_t>(values.size()), values.data());
}

// The screen number from $DISPLAY, since a null name makes xcb_parse_display read the environment:
// ":0.1" gives 1. A display string that does not parse counts as screen 0, and the host string it
// allocated is freed.
int defaultScreenNumber()
{
    int screen = 0;
    char* host = nullptr;
    int display = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0)
        return 0;
    std::free(host);
    return screen;
}

} // namespace

namespace X11PanelHints {

bool available() { return connection() != nullptr; }

void applyBeforeMap(WId window)
{
    xcb_connection_t* xcb = connection();
    if (!xcb || window == 0)
        return;
    // WORKAROUND: Qt 6.4 does not apply WA_X11NetWmWindowTypeDock to a Qt::Tool window; the type
    // is written here instead, after Qt wrote its own and before the window is mapped.
    setAtoms(xcb, window, "_NET_WM_WINDOW_TYPE", {atom(xcb, "_NET_WM_WINDOW_TYPE_DOCK")});
    // All four states go in one replace, so any state already on the window is dropped.
    setAtoms(xcb, window, "_NET_WM_STATE",
             {atom(xcb, "_NET_WM_STATE_ABOVE"), atom(xcb, "_NET_WM_STATE_STICKY"),
              atom(xcb, "_NET_WM_STATE_SKIP_TASKBAR"), atom(xcb, "_NET_WM_STATE_SKIP_PAGER")});
    // In the window manager spec a desktop of 0xFFFFFFFF means the window is on every desktop.
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window),
                        atom(xcb, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    // Flushed so the properties reach the server before the caller maps the window.
    xcb_flush(xcb);
}

void setInputRegion(WId window, const QRegion& devicePixels)
{
    xcb_connection_t* xcb = connection();
    if (!xcb || window == 0)
        return;
    // Each QRegion rectangle becomes one xcb rectangle; an empty region gives an empty list, and
    // setting that leaves an input shape that takes no pointer input at all.
    std::vector<xcb_rectangle_t> rectangles;
    for (const QRect& rect : devicePixels) {
        rectangles.push_back({static_cast<int16_t>(rect.x()), static_cast<int16_t>(rect.y()),
                              static_cast<uint16_t>(rect.width()), static_cast<uint16_t>(rect.height())});
    }
    // SET replaces the target's whole input shape, offset by dx and dy, so each call drops what an
    // earlier one set.
    auto shape = [&](xcb_window_t target, int16_t dx, int16_t dy) {
        xcb_shape_rectangles(xcb, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, target, dx, dy,
                             static_cast<uint32_t>(rectangles.size()), rectangles.data());
    };
    shape(static_cast<xcb_window_t>(window), 0, 0);

    // WORKAROUND: window managers that put every managed window into a frame of their own (openbox
    // among them) leave the frame's input region whole, so the frame would take the clicks the
    // window lets through. The frame of an undecorated dock has the window's size; it gets the
    // same region, moved by the window's place in it.
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(xcb, xcb_query_tree(xcb, static_cast<xcb_window_t>(window)), nullptr));
    // A parent equal to the root means no frame, because the window is unmanaged or not yet
    // reparented, so only the window itself is shaped.
    if (tree && tree->parent != XCB_NONE && tree->parent != tree->root) {
        // Translating the window's origin into the parent's coordinates gives its place in the
        // frame: a window 4 pixels right and 20 down in its frame yields dx 4 and dy 20 for the
        // frame's shape.
        Reply<xcb_translate_coordinates_reply_t> offset(xcb_translate_coordinates_reply(
            xcb, xcb_translate_coordinates(xcb, static_cast<xcb_window_t>(window), tree->parent, 0, 0), nullptr));
        if (offset)
            shape(tree->parent, offset->dst_x, offset->dst_y);
    }
    xcb_flush(xcb);
}

// An empty list is a real answer, an input shape with no rectangles; nullopt means only that the
// shape could not be read.
std::optional<QList<QRect>> inputRegion(WId window)
{
    xcb_connection_t* xcb = connection();
    if (!xcb || window == 0)
        return std::nullopt;
    const auto cookie = xcb_shape_get_rectangles(xcb, static_cast<xcb_window_t>(window), XCB_SHAPE_SK_INPUT);
    Reply<xcb_shape_get_rectangles_reply_t> reply(xcb_shape_get_rectangles_reply(xcb, cookie, nullptr));
    if (!reply)
        return std::nullopt;
    QList<QRect> result;
    const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(reply.get());
    const int count = xcb_shape_get_rectangles_rectangles_length(reply.get());
    for (int i = 0; i < count; ++i)
        result << QRect(rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height);
    return result;
}

// A compositing manager announces itself by owning its screen's _NET_WM_CM_S<n> selection, so any
// owner other than none means one runs.
bool hasCompositingManager()
{
    xcb_connection_t* xcb = connection();
    if (!xcb)
        return false;
    const xcb_atom_t selection = compositingSelection();
    if (selection == XCB_ATOM_NONE)
        return false;
    Reply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(xcb, xcb_get_selection_owner(xcb, selection), nullptr));
    return reply && reply->owner != XCB_NONE;
}

xcb_connection_t* xcbConnection() { return connection(); }

xcb_window_t rootWindow()
{
    xcb_connection_t* xcb = connection();
    if (!xcb)
        return XCB_WINDOW_NONE;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(xcb));
    // Steps past as many screens as the default screen number; a number beyond the list leaves no
    // screen and answers none.
    for (int skip = defaultScreenNumber(); skip > 0 && screens.rem > 0; --skip)
        xcb_screen_next(&screens);
    return screens.rem > 0 ? screens.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

xcb_atom_t compositingSelection()
{
    xcb_connection_t* xcb = connection();
    // Screen 0 gives the selection _NET_WM_CM_S0.
    return xcb ? atom(xcb, "_NET_WM_CM_S" + QByteArray::number(defaultScreenNumber())) : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace X11PanelHints
