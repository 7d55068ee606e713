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

/// Renders what `drawCoverage` draws (in opaque white) as a coverage mask, blurs it, and paints
/// `brush` through the blurred mask. Blurring the coverage alone is a quarter of the work of
/// blurring colour, and for one colour the result is the same; a gradient is applied after the
/// blur, which is the same to the eye for gradients as wide as the glows that use them.
template <typename Draw>
BlurredImage render(const QRectF& shapeBounds, const QBrush& brush, double sigma, double devicePixelRatio,
                    Draw drawCoverage)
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
    // Whole pixels make the true scale a little larger than asked; the blur follows the true one.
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
    const QSize pixels(std::clamp(static_cast<int>(std::ceil(rect.width() * dpr)), 1, largestImageSide),
                       std::clamp(static_cast<int>(std::ceil(rect.height() * dpr)), 1, largestImageSide));
    QImage full = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    full.setDevicePixelRatio(dpr);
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
    if (path.isEmpty())
        return {};
    const double halfWidth = std::max(pen.widthF(), 1.0) / 2 + 1;
    const QRectF bounds = path.boundingRect().adjusted(-halfWidth, -halfWidth, halfWidth, halfWidth);
    QPen opaque = pen;
    opaque.setBrush(Qt::white);
    return render(bounds, pen.brush(), sigma, devicePixelRatio, [&](QPainter& painter) { painter.strokePath(path, opaque); });
}
