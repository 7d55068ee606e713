/*
 * Builds linear gradients with colour stops spread evenly from 0 to 1; the two rectangle helpers
 * only choose the start and end points and pass the colours on.
 */
#include "paint/Gradients.h"

QLinearGradient evenlySpacedGradient(QPointF start, QPointF end, const QList<QColor>& colors)
{
    QLinearGradient gradient(start, end);
    if (colors.isEmpty()) {
        gradient.setColorAt(0, Qt::transparent);
        gradient.setColorAt(1, Qt::transparent);
        return gradient;
    }
    if (colors.size() == 1) {
        gradient.setColorAt(0, colors.front());
        gradient.setColorAt(1, colors.front());
        return gradient;
    }
    // Stop i sits at i / (n − 1): three colours land at 0, 0.5 and 1, so the first and last always
    // reach the ends.
    const double last = static_cast<double>(colors.size() - 1);
    for (qsizetype i = 0; i < colors.size(); ++i)
        gradient.setColorAt(static_cast<double>(i) / last, colors[i]);
    return gradient;
}

QLinearGradient leadingToTrailingGradient(const QRectF& rect, const QList<QColor>& colors)
{
    const double middle = rect.center().y();
    return evenlySpacedGradient({rect.left(), middle}, {rect.right(), middle}, colors);
}

QLinearGradient topLeadingToBottomTrailingGradient(const QRectF& rect, const QList<QColor>& colors)
{
    return evenlySpacedGradient(rect.topLeft(), rect.bottomRight(), colors);
}
