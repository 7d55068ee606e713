/*
 * Answers whether the left button is down by asking the X server for the pointer state on the
 * default screen's root; without a connection, root or reply it falls back to Qt's own idea of the
 * buttons.
 */
#include "platform/linux/X11PointerButtons.h"

#include "platform/linux/X11PanelHints.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

bool X11PointerButtons::isLeftButtonDown() const
{
    xcb_connection_t* xcb = X11PanelHints::xcbConnection();
    const xcb_window_t root = X11PanelHints::rootWindow();
    if (!xcb || root == XCB_WINDOW_NONE)
        return QGuiApplication::mouseButtons() & Qt::LeftButton;
    const std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
        xcb_query_pointer_reply(xcb, xcb_query_pointer(xcb, root), nullptr), &std::free);
    if (!reply)
        return QGuiApplication::mouseButtons() & Qt::LeftButton;
    return reply->mask & XCB_BUTTON_MASK_1;
}
