#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QWidget>

#include <cmath>

/// Looks at what a painted view drew, in its logical coordinates.
namespace PixelProbe {

/// The widget drawn on a transparent image at `devicePixelRatio`.
inline QImage render(QWidget& widget, double devicePixelRatio = 1.0)
{
    QImage image((QSizeF(widget.size()) * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    widget.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

/// The colour at a logical point (unpremultiplied).
inline QColor at(const QImage& image, QPointF point)
{
    const double dpr = image.devicePixelRatio();
    const QPoint pixel(int(std::floor(point.x() * dpr)), int(std::floor(point.y() * dpr)));
    if (!image.rect().contains(pixel))
        return Qt::transparent;
    return image.pixelColor(pixel);
}

/// How many pixels inside a logical rectangle pass `test`.
template <typename Test>
int count(const QImage& image, const QRectF& rect, Test test)
{
    const double dpr = image.devicePixelRatio();
    const QRect pixels = QRectF(rect.topLeft() * dpr, rect.size() * dpr).toAlignedRect().intersected(image.rect());
    int n = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            n += test(image.pixelColor(x, y)) ? 1 : 0;
    }
    return n;
}

inline int opaqueCount(const QImage& image, const QRectF& rect, int minimumAlpha = 16)
{
    return count(image, rect, [minimumAlpha](const QColor& c) { return c.alpha() >= minimumAlpha; });
}

/// Distinctly red: red well above green and blue.
inline bool isReddish(const QColor& c) { return c.alpha() > 32 && c.red() > c.green() + 60 && c.red() > c.blue() + 60; }

} // namespace PixelProbe
