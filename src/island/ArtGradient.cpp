/*
 * Builds the placeholder artwork gradient across `rect`; the colour list is built once, on the
 * first call.
 */
#include "island/ArtGradient.h"

#include "paint/Colors.h"
#include "paint/Gradients.h"

QLinearGradient artGradient(const QRectF& rect)
{
    static const QList<QColor> colors{colorFromHex(QStringLiteral("#FF9A7A")), colorFromHex(QStringLiteral("#FF5F8F")),
                                      colorFromHex(QStringLiteral("#B65CFF"))};
    return topLeadingToBottomTrailingGradient(rect, colors);
}
