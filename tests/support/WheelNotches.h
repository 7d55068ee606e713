#pragma once

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

/// Turns a mouse wheel by `notches` (upwards when positive) with the pointer at `at` in `over`, as
/// the window would deliver it: to the widget under the pointer, then to each parent in turn
/// until one takes it. (An event sent by hand is never passed on to the parents by Qt itself.)
inline void turnWheel(QWidget* over, QPointF at, int notches)
{
    QWidget* target = over->childAt(at.toPoint());
    QWidget* widget = target ? target : over;
    QPointF local = widget->mapFrom(over, at);
    const QPointF global = over->mapToGlobal(at);
    while (widget) {
        QWheelEvent event(local, global, QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &event);
        if (event.isAccepted() || widget->isWindow())
            return;
        local = widget->mapToParent(local);
        widget = widget->parentWidget();
    }
}

/// Queues a turn of the wheel by `notches` for `widget` alone, behind whatever input waits
/// already: a burst of steps that arrives while the program is busy, handled when the event loop
/// next gets to it.
inline void queueWheel(QWidget* widget, int notches)
{
    const QPointF at = QRectF(widget->rect()).center();
    QCoreApplication::postEvent(widget, new QWheelEvent(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                                                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false));
}
