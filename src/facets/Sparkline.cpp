/*
 * Turns a list of percentages into points fitted to a box, then builds a closed area from them and
 * a line through them. paint fills the area with a fading gradient of the colour and strokes the
 * line over it, inside a painter state it restores.
 */
#include "facets/Sparkline.h"

#include "paint/ScopedPainterState.h"

#include <QLinearGradient>
#include <QPainter>

QList<QPointF> Sparkline::points(const QList<int>& values, QSizeF size)
{
    const qsizetype count = values.size();
    // With one or two values the divisor is 1, so two values sit at x = 0 and x = w; five values
    // give d = 4 and points at quarters of the width.
    const double divisor = count >= 3 ? double(count - 1) : 1.0;
    QList<QPointF> result;
    result.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const double x = double(i) / divisor * size.width();
        // Two points of inset above and below keep the 2-wide line inside the box: 100 lands at y
        // = 2 and 0 at h − 2; h = 24 and v = 50 give 12.
        const double y = (1.0 - values[i] / 100.0) * (size.height() - 4) + 2;
        result.append({x, y});
    }
    return result;
}

QPainterPath Sparkline::areaPath(const QList<int>& values, QSizeF size)
{
    QPainterPath path;
    if (values.isEmpty())
        return path;
    // Starting and ending on the bottom edge makes the fill reach down under the first and last
    // points.
    path.moveTo(0, size.height());
    for (const QPointF& point : points(values, size))
        path.lineTo(point);
    path.lineTo(size.width(), size.height());
    path.closeSubpath();
    return path;
}

QPainterPath Sparkline::linePath(const QList<int>& values, QSizeF size)
{
    QPainterPath path;
    const QList<QPointF> all = points(values, size);
    if (all.isEmpty())
        return path;
    path.moveTo(all.first());
    for (qsizetype i = 1; i < all.size(); ++i)
        path.lineTo(all[i]);
    return path;
}

void Sparkline::paint(QPainter& painter, const QRectF& rect) const
{
    if (values.isEmpty())
        return;
    // Restores the translation, render hint, pen and brush when paint returns.
    ScopedPainterState state(painter);
    painter.translate(rect.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fade(0, 0, 0, rect.height());
    QColor top = color;
    // The top of the fade keeps 45% of the colour's own alpha, so a colour that is already
    // translucent starts fainter.
    top.setAlphaF(float(color.alphaF() * 0.45));
    QColor bottom = color;
    bottom.setAlphaF(0);
    fade.setColorAt(0, top);
    fade.setColorAt(1, bottom);
    painter.fillPath(areaPath(values, rect.size()), fade);

    QPen pen(color, 2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(linePath(values, rect.size()));
}
