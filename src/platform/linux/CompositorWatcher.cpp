/*
 * Listens through the XFixes extension for changes in the owner of the compositing-manager
 * selection, and turns each into a queued `compositingChanged`. The constructor gives up quietly
 * when there is no xcb connection, no XFixes, or no selection atom. In that case, no filter is
 * installed and `m_selectionNotify` stays 0; the destructor relies on that.
 */
#include "platform/linux/CompositorWatcher.h"

#include "platform/linux/X11PanelHints.h"

#include <QCoreApplication>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>

CompositorWatcher::CompositorWatcher(QObject* parent) : QObject(parent)
{
    xcb_connection_t* xcb = X11PanelHints::xcbConnection();
    if (!xcb)
        return;
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(xcb, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present)
        return;
    // The extension answers nothing before a client has told it which version it speaks.
    std::free(xcb_xfixes_query_version_reply(xcb, xcb_xfixes_query_version(xcb, 1, 0), nullptr));
    m_selection = X11PanelHints::compositingSelection();
    if (m_selection == XCB_ATOM_NONE)
        return;
    // XFixes event codes are numbered from the extension's `first_event`; selection notify sits at
    // offset `XCB_XFIXES_SELECTION_NOTIFY` from it.
    m_selectionNotify = static_cast<std::uint8_t>(xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
    // Asks for a notice on a new owner, on the owner window's destruction and on the owner
    // client's exit: each one means a compositor started or stopped.
    xcb_xfixes_select_selection_input(xcb, X11PanelHints::rootWindow(), m_selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    // xcb buffers requests, so the selection request is sent now instead of at some later flush.
    xcb_flush(xcb);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

CompositorWatcher::~CompositorWatcher()
{
    if (m_selectionNotify != 0 && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool CompositorWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The high bit marks events sent by another client; masking it lets those match too.
    if ((event->response_type & 0x7f) != m_selectionNotify)
        return false;
    const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
    // Answered after Qt has handled the event, outside its event reading.
    if (notify->selection == m_selection)
        QMetaObject::invokeMethod(this, &CompositorWatcher::compositingChanged, Qt::QueuedConnection);
    // Qt watches selections of its own (the clipboard's) through the same events.
    return false;
}
