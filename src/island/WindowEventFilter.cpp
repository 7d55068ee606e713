/*
 * Moves the filter to the widget's current window, off the previous; absent or unchanged windows
 * change nothing.
 */
#include "island/WindowEventFilter.h"

#include <QWidget>

void WindowEventFilter::follow(QWidget* widget)
{
    QWindow* handle = widget->window()->windowHandle();
    if (!handle || handle == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(m_filter);
    handle->installEventFilter(m_filter);
    m_window = handle;
}
