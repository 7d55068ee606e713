/*
 * Image helpers for drawing. One scales a picture to cover a logical size at a device pixel ratio,
 * one changes saturation pixel by pixel, and one cuts an image to a path by painting a coverage
 * mask and compositing it in. The last two work on premultiplied ARGB32.
 */
#include "paint/ImageEffects.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

QImage scaledToFill(const QImage& image, const QSizeF& size, double devicePixelRatio)
{
    const double dpr = std::isfinite(devicePixelRatio) && devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    if (image.isNull() || !(size.width() > 0) || !(size.height() > 0) || !std::isfinite(size.width()) ||
        !std::isfinite(size.height()))
        return {};
    // Device pixels are rounded and kept at least 1: a 10.4 × 0.2 size at ratio 2 gives 21 × 1.
    const QSize target(std::max(1, static_cast<int>(std::lround(size.width() * dpr))),
                       std::max(1, static_cast<int>(std::lround(size.height() * dpr))));
    const QImage scaled = image.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // The expanded image is at least the target in both dimensions, so the offsets are never
    // negative. Integer halving leaves an odd extra pixel on the far side: 101 wide into 100 crops
    // from 0.
    QImage cropped = scaled.copy((scaled.width() - target.width()) / 2, (scaled.height() - target.height()) / 2,
                                 target.width(), target.height());
    cropped.setDevicePixelRatio(dpr);
    return cropped;
}

QImage saturate(const QImage& image, double factor)
{
    if (image.isNull())
        return image;
    // A negative factor counts as 0 (grey), and a non-finite one leaves colour unchanged.
    const double s = std::isfinite(factor) ? std::max(factor, 0.0) : 1.0;
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The saturation matrix is linear and leaves alpha alone, so it applies to premultiplied
    // colour directly; a result past the channel's alpha is clipped there.
    const double lr = 0.2126, lg = 0.7152, lb = 0.0722;
    for (int y = 0; y < result.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const QRgb pixel = row[x];
            const int alpha = qAlpha(pixel);
            const double r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
            const double luminance = lr * r + lg * g + lb * b;
            auto channel = [&](double c) {
                // Each channel moves away from or towards the luminance by s. With r = 200,
                // luminance 100 and s = 2 it gives 300, which is then clipped to the pixel's
                // alpha.
                return std::clamp(static_cast<int>(std::lround(luminance + (c - luminance) * s)), 0, alpha);
            };
            row[x] = qRgba(channel(r), channel(g), channel(b), alpha);
        }
    }
    return result;
}

void clipImageToPath(QImage& image, const QPainterPath& path)
{
    if (image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A destination-in fill only touches the pixels under the path; the coverage of the whole
    // image is drawn first, so everything outside goes too.
    QImage coverage(image.size(), QImage::Format_ARGB32_Premultiplied);
    // The same ratio as the image, so the path's logical coordinates map onto the same device
    // pixels.
    coverage.setDevicePixelRatio(image.devicePixelRatio());
    coverage.fill(Qt::transparent);
    {
        QPainter painter(&coverage);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(path, Qt::black);
    }
    QPainter painter(&image);
    // DestinationIn scales each image pixel by the coverage's alpha, so the transparent coverage
    // outside the path clears it.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(QPointF(), coverage);
}
