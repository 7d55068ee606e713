#pragma once

#include <QPointer>
#include <QWindow>

class QWidget;

/// Keeps an event filter on the window a widget shows in, and takes it off again when the widget
/// moves to another window or the filter goes: for a view that must hear its window's own pointer
/// and drag events before Qt hands them to the widget under the pointer.
class WindowEventFilter {
public:
    explicit WindowEventFilter(QObject* filter) : m_filter(filter) {}
    ~WindowEventFilter()
    {
        if (m_window)
            m_window->removeEventFilter(m_filter);
    }
    WindowEventFilter(const WindowEventFilter&) = delete;
    WindowEventFilter& operator=(const WindowEventFilter&) = delete;

    /// Filters the window `widget` shows in now (called when it is shown: before that it may have none).
    void follow(QWidget* widget);
    /// Whether `watched` is the filtered window.
    bool isWindow(const QObject* watched) const { return watched && watched == m_window; }

private:
    QObject* m_filter;
    QPointer<QWindow> m_window;
};
