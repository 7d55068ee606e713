#include "island/BlurredImage.h"

#include "island/GaussianBlur.h"

#include <QBrush>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

// Glows larger than this (in device pixels, before reduction) are drawn without their outer
// margin rather than allocating without bound.
constexpr int largestImageSide = 4096;

double sanitized(double value, double fallback) { return std::isfinite(value) && value > 0 ? value : fallback; }

template <typename Draw>
BlurredImage render(const QRectF& shapeBounds, double sigma, double devicePixelRatio, Draw draw)
{
    sigma = std::isfinite(sigma) && sigma > 0 ? sigma : 0.0;
    const double dpr = sanitized(devicePixelRatio, 1.0);
    const double margin = std::ceil(3 * sigma);
    const QRectF bounds = shapeBounds.adjusted(-margin, -margin, margin, margin);
    if (!std::isfinite(bounds.width()) || !std::isfinite(bounds.height()) || !(bounds.width() > 0) ||
        !(bounds.height() > 0))
        return {};
    const double scale = dpr * BlurredImage::reductionFor(sigma * dpr);
    const QSize pixels(std::clamp(static_cast<int>(std::ceil(bounds.width() * scale)), 1, largestImageSide),
                       std::clamp(static_cast<int>(std::ceil(bounds.height() * scale)), 1, largestImageSide));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(pixels.width() / bounds.width(), pixels.height() / bounds.height());
        painter.translate(-bounds.topLeft());
        draw(painter);
    }
    // Whole pixels make the true scale a little larger than asked; the blur follows the true one.
    image.setDevicePixelRatio(std::min(pixels.width() / bounds.width(), pixels.height() / bounds.height()));
    gaussianBlur(image, sigma);
    return {image, bounds};
}

} // namespace

double BlurredImage::reductionFor(double sigmaPixels)
{
    if (sigmaPixels >= 8)
        return 0.25;
    if (sigmaPixels >= 4)
        return 0.5;
    return 1.0;
}

BlurredImage BlurredImage::fromFill(const QPainterPath& path, const QBrush& brush, double sigma, double devicePixelRatio)
{
    if (path.isEmpty())
        return {};
    return render(path.boundingRect(), sigma, devicePixelRatio, [&](QPainter& painter) { painter.fillPath(path, brush); });
}

BlurredImage BlurredImage::fromStroke(const QPainterPath& path, const QPen& pen, double sigma, double devicePixelRatio)
{
    if (path.isEmpty())
        return {};
    const double halfWidth = std::max(pen.widthF(), 1.0) / 2 + 1;
    const QRectF bounds = path.boundingRect().adjusted(-halfWidth, -halfWidth, halfWidth, halfWidth);
    return render(bounds, sigma, devicePixelRatio, [&](QPainter& painter) { painter.strokePath(path, pen); });
}
