#include "controls/FocusRing.h"

#include "paint/ScopedPainterState.h"

#include <QPainter>
#include <QWidget>

bool FocusRing::isShown(const QWidget& widget) const { return m_fromKeyboard && widget.hasFocus(); }

void FocusRing::paint(QPainter& painter, const QPainterPath& shape, const QColor& accent)
{
    ScopedPainterState state(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(shape, Qt::IntersectClip);
    // Two pixels of accent along the edge with a light line inside them, so the ring shows on an
    // accent fill too.
    painter.strokePath(shape, QPen(QColor(255, 255, 255, 200), 6));
    painter.strokePath(shape, QPen(accent, 4));
}
