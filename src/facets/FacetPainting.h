#pragma once

#include "paint/Fonts.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QRectF>
#include <QString>

class QImage;
class QPaintDevice;
class QPainter;
class QWidget;

/// What every facet measures and colours its texts with.
namespace FacetPainting {

/// The interface font at `size` points in `weight` for `widget`.
QFont uiFont(double size, Fonts::Weight weight, const QWidget* widget);
/// The height one line of `font` takes (ascent plus descent), as a text of the layouts does.
double lineHeight(const QFont& font, const QPaintDevice* device);
double textWidth(const QString& text, const QFont& font, const QPaintDevice* device);

/// `rect` on whole pixels, each edge rounded on its own, so stacked rows neither overlap nor gap.
QRect snapped(const QRectF& rect);

/// Draws `image` scaled to fill `rect` (keeping its proportions, the overflow cut off).
void drawImageFilled(QPainter& painter, const QRectF& rect, const QImage& image);
/// Draws `image` scaled to fit inside `rect` (keeping its proportions), centred.
void drawImageFitted(QPainter& painter, const QRectF& rect, const QImage& image);

/// The fixed colours of the facets, as the layouts write them.
QColor green();  // "#30D158"
QColor blue();   // "#0A84FF"
QColor purple(); // "#BF5AF2"
QColor cyan();   // "#64D2FF"
QColor orange(); // "#FF9F0A"
QColor indigo(); // "#5E5CE6"
QColor yellow(); // "#FFD60A"

} // namespace FacetPainting
