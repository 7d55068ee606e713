#include "paint/BlurredImage.h"

#include "paint/GaussianBlur.h"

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
// Below any difference a position on screen can show: keeps a coordinate already on the grid there.
constexpr double gridTolerance = 1e-6;

double sanitized(double value, double fallback) { return std::isfinite(value) && value > 0 ? value : fallback; }

/// The pixels of an image of `pixels` on `bounds` (`scale` pixels a point) that what lies in
/// `needed` takes when blurred with `sigmaPixels`: its own and those the blur and the smooth
/// scaling reach it from. `bounds` becomes their rectangle, on the same grid.
QSize neededPixels(QRectF& bounds, double scale, const QRectF& needed, double sigmaPixels, QSize pixels)
{
    const BoxWidths boxes = gaussianBoxWidths(sigmaPixels);
    // A box of width w reaches w / 2 pixels; the coverage's antialiasing and the scaling up one more each.
    const int reach = boxes.widths[0] / 2 + boxes.widths[1] / 2 + boxes.widths[2] / 2 + 2;
    auto pixel = [&](double at, double origin) { return (at - origin) * scale; };
    const int left = std::max(0, static_cast<int>(std::floor(pixel(needed.left(), bounds.left()))) - reach);
    const int top = std::max(0, static_cast<int>(std::floor(pixel(needed.top(), bounds.top()))) - reach);
    const int right = std::min(pixels.width(), static_cast<int>(std::ceil(pixel(needed.right(), bounds.left()))) + reach);
    const int bottom =
        std::min(pixels.height(), static_cast<int>(std::ceil(pixel(needed.bottom(), bounds.top()))) + reach);
    if (left >= right || top >= bottom)
        return {};
    bounds = QRectF(bounds.left() + left / scale, bounds.top() + top / scale, (right - left) / scale, (bottom - top) / scale);
    return {right - left, bottom - top};
}

/// Renders what `drawCoverage` draws (in opaque white) as a coverage mask, blurs it, and paints
/// `brush` through the blurred mask. Blurring the coverage alone is a quarter of the work of
/// blurring colour, and for one colour the result is the same; a gradient is applied after the
/// blur, which is the same to the eye for gradients as wide as the glows that use them.
template <typename Draw>
BlurredImage render(const QRectF& shapeBounds, const QBrush& brush, double sigma, double devicePixelRatio,
                    Draw drawCoverage, const QRectF& needed = {})
{
    sigma = std::isfinite(sigma) && sigma > 0 ? sigma : 0.0;
    const double dpr = sanitized(devicePixelRatio, 1.0);
    const double margin = std::ceil(3 * sigma);
    QRectF bounds = shapeBounds.adjusted(-margin, -margin, margin, margin);
    if (!std::isfinite(bounds.width()) || !std::isfinite(bounds.height()) || !(bounds.width() > 0) ||
        !(bounds.height() > 0))
        return {};
    // The grid starts on a whole device pixel and its pixels are whole device pixels: drawn where
    // it was made (by a painter on whole device pixels), the image lands on the device's grid, and
    // its copy at the device's resolution is the same picture.
    const double scale = dpr * BlurredImage::reductionFor(sigma * dpr);
    bounds.setTopLeft(QPointF(std::floor(bounds.left() * dpr + gridTolerance) / dpr,
                              std::floor(bounds.top() * dpr + gridTolerance) / dpr));
    QSize pixels(std::clamp(static_cast<int>(std::ceil(bounds.width() * scale - gridTolerance)), 1, largestImageSide),
                 std::clamp(static_cast<int>(std::ceil(bounds.height() * scale - gridTolerance)), 1, largestImageSide));
    if (pixels.width() < largestImageSide && pixels.height() < largestImageSide) {
        bounds.setSize(QSizeF(pixels) / scale);
        if (!needed.isNull()) {
            pixels = neededPixels(bounds, scale, needed, sigma * scale, pixels);
            if (pixels.isEmpty())
                return {};
        }
    }
    const QTransform toPixels = QTransform::fromTranslate(-bounds.left(), -bounds.top()) *
                                QTransform::fromScale(pixels.width() / bounds.width(), pixels.height() / bounds.height());
    QImage coverage(pixels, QImage::Format_Alpha8);
    coverage.fill(0);
    {
        QPainter painter(&coverage);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(toPixels);
        drawCoverage(painter);
    }
    // A glow too large for its image is squeezed into it; the blur follows the true scale.
    const double trueScale = std::min(pixels.width() / bounds.width(), pixels.height() / bounds.height());
    coverage.setDevicePixelRatio(trueScale);
    gaussianBlur(coverage, sigma);

    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setTransform(toPixels);
        painter.fillRect(bounds, brush);
        painter.resetTransform();
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        coverage.setDevicePixelRatio(1);
        painter.drawImage(0, 0, coverage);
    }
    image.setDevicePixelRatio(trueScale);
    return {image, bounds};
}

} // namespace

BlurredImage BlurredImage::atDeviceResolution(double devicePixelRatio) const
{
    const double dpr = sanitized(devicePixelRatio, 1.0);
    if (isNull() || image.devicePixelRatio() == dpr)
        return *this;
    const QSize pixels(std::clamp(static_cast<int>(std::ceil(rect.width() * dpr - gridTolerance)), 1, largestImageSide),
                       std::clamp(static_cast<int>(std::ceil(rect.height() * dpr - gridTolerance)), 1, largestImageSide));
    QImage full(pixels, QImage::Format_ARGB32_Premultiplied);
    full.setDevicePixelRatio(dpr);
    full.fill(Qt::transparent);
    {
        // Scaled as a painter draws the reduced image into its rectangle (QImage::scaled places
        // its pixels otherwise, which widens the glow by a device pixel or two).
        QPainter painter(&full);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF(), rect.size()), image);
    }
    return {full, rect};
}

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
    return render(path.boundingRect(), brush, sigma, devicePixelRatio,
                  [&](QPainter& painter) { painter.fillPath(path, Qt::white); });
}

BlurredImage BlurredImage::fromStroke(const QPainterPath& path, const QPen& pen, double sigma, double devicePixelRatio)
{
    return fromStroke(path, pen, sigma, devicePixelRatio, path.boundingRect());
}

BlurredImage BlurredImage::fromStroke(const QPainterPath& path, const QPen& pen, double sigma, double devicePixelRatio,
                                      const QRectF& extent, const QRectF& needed)
{
    if (path.isEmpty())
        return {};
    const double halfWidth = std::max(pen.widthF(), 1.0) / 2 + 1;
    const QRectF bounds = extent.united(path.boundingRect()).adjusted(-halfWidth, -halfWidth, halfWidth, halfWidth);
    QPen opaque = pen;
    opaque.setBrush(Qt::white);
    return render(bounds, pen.brush(), sigma, devicePixelRatio, [&](QPainter& painter) { painter.strokePath(path, opaque); },
                  needed);
}
