#pragma once

#include <QColor>
#include <QFocusEvent>
#include <QPainterPath>

class QPainter;
class QWidget;

/// The ring a control draws while it has the keyboard focus, shown only when the focus came from
/// the keyboard (Tab, Shift+Tab): a click gives focus without a ring.
class FocusRing {
public:
    void focusIn(const QFocusEvent& event)
    {
        m_fromKeyboard = event.reason() == Qt::TabFocusReason || event.reason() == Qt::BacktabFocusReason
                         || event.reason() == Qt::ShortcutFocusReason;
    }
    void focusOut() { m_fromKeyboard = false; }
    bool isShown(const QWidget& widget) const;

    /// Strokes `shape` inside its edge: two pixels of the accent, then a light line.
    static void paint(QPainter& painter, const QPainterPath& shape, const QColor& accent);

private:
    bool m_fromKeyboard = false;
};
