/*
 * Gathers the shared text measurement, pixel snapping, image scaling and fixed colours that facet
 * views draw with. The font and metric helpers delegate to `Fonts` and `TextMetrics`, and the
 * colours are parsed from fixed hex strings each time they are called.
 */
#include "facets/FacetPainting.h"

#include "paint/Colors.h"
#include "paint/TextMetrics.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cmath>

namespace FacetPainting {

QFont uiFont(double size, Fonts::Weight weight, const QWidget* widget) { return Fonts::ui(size, weight, widget); }

double lineHeight(const QFont& font, const QPaintDevice* device) { return TextMetrics(font, device).height(); }

double textWidth(const QString& text, const QFont& font, const QPaintDevice* device)
{
    return TextMetrics(font, device).horizontalAdvance(text);
}

// Each edge is rounded separately, so adjoining rects share an edge pixel. For example, a row from
// 0.4 to 10.6 becomes 0 to 11, and the next row starting at 10.6 also starts at 11. Widths and
// heights are clamped to at least 0.
QRect snapped(const QRectF& rect)
{
    const int left = int(std::lround(rect.left()));
    const int top = int(std::lround(rect.top()));
    const int right = int(std::lround(rect.right()));
    const int bottom = int(std::lround(rect.bottom()));
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

void drawImageFilled(QPainter& painter, const QRectF& rect, const QImage& image)
{
    if (image.isNull() || rect.isEmpty())
        return;
    const QSizeF pixels = image.size();
    // The larger ratio covers the whole rect, and a centred part of the image is cut out as the
    // source. A 200×100 image in a 50×50 rect gives a scale of 0.5 and a source of (50, 0, 100,
    // 100).
    const double scale = std::max(rect.width() / pixels.width(), rect.height() / pixels.height());
    const QSizeF shown(rect.width() / scale, rect.height() / scale);
    const QRectF source((pixels.width() - shown.width()) / 2, (pixels.height() - shown.height()) / 2, shown.width(),
                        shown.height());
    painter.drawImage(rect, image, source);
}

void drawImageFitted(QPainter& painter, const QRectF& rect, const QImage& image)
{
    if (image.isNull() || rect.isEmpty())
        return;
    const QSizeF pixels = image.size();
    // The smaller ratio keeps the whole image inside the rect. A 200×100 image in 50×50 becomes
    // 50×25, drawn at y offset 12.5.
    const double scale = std::min(rect.width() / pixels.width(), rect.height() / pixels.height());
    const QSizeF shown(pixels.width() * scale, pixels.height() * scale);
    const QRectF target(rect.center().x() - shown.width() / 2, rect.center().y() - shown.height() / 2, shown.width(),
                        shown.height());
    painter.drawImage(target, image, QRectF(QPointF(), pixels));
}

QColor green() { return colorFromHex(QStringLiteral("#30D158")); }
QColor blue() { return colorFromHex(QStringLiteral("#0A84FF")); }
QColor purple() { return colorFromHex(QStringLiteral("#BF5AF2")); }
QColor cyan() { return colorFromHex(QStringLiteral("#64D2FF")); }
QColor orange() { return colorFromHex(QStringLiteral("#FF9F0A")); }
QColor indigo() { return colorFromHex(QStringLiteral("#5E5CE6")); }
QColor yellow() { return colorFromHex(QStringLiteral("#FFD60A")); }

} // namespace FacetPainting
