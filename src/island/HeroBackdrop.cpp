/*
 * Renders the now-playing card's backdrop and caches the last result behind a key of artwork,
 * track flag, size and ratio. render first draws the art, or a fallback fill, into an oversized
 * layer at reduced resolution, then blurs and saturates that layer. It then composites the layer
 * under the dark gradient into a full-resolution image, and finally cuts that image to the rounded
 * card.
 */
#include "island/HeroBackdrop.h"

#include "island/ArtGradient.h"
#include "paint/BlurredImage.h"
#include "paint/Colors.h"
#include "paint/GaussianBlur.h"
#include "paint/Gradients.h"
#include "paint/ImageEffects.h"
#include "paint/RoundedShapes.h"

#include <QPainter>

#include <cmath>

namespace {

bool usable(const QSizeF& size)
{
    // This rejects sizes that are not finite, smaller than one point, or larger than 8192 points
    // on a side. For any such size, render returns a null image.
    return std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() >= 1 && size.height() >= 1 &&
           size.width() <= 8192 && size.height() <= 8192;
}

/// The art layer blurred and saturated, with its margin of transparency, at `scale` device
/// pixels a point; drawn at (−margin, −margin) of the card.
QImage blurredArt(const std::optional<QImage>& artwork, bool hasTrack, const QSizeF& size, double scale,
                  double margin)
{
    // The margin surrounds the card with transparent room for the blur to spread into. With the
    // 84-point margin, a 300 × 100 card makes a 468 × 268-point layer.
    const QSizeF whole(size.width() + 2 * margin, size.height() + 2 * margin);
    QImage layer(std::max(1, static_cast<int>(std::ceil(whole.width() * scale))),
                 std::max(1, static_cast<int>(std::ceil(whole.height() * scale))), QImage::Format_ARGB32_Premultiplied);
    // The layer is cleared first so the margin stays transparent, and the blur fades the card's
    // edges into it.
    layer.fill(Qt::transparent);
    {
        // Drawn in pixels: a painter on an image of less than one pixel a point is not to be trusted.
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF card(QPointF(margin, margin) * scale, size * scale);
        if (artwork && !artwork->isNull()) {
            QImage art = scaledToFill(*artwork, size * scale);
            painter.drawImage(card, art);
        } else if (hasTrack) {
            painter.fillRect(card, artGradient(card));
        } else {
            painter.fillRect(card, white(0.05));
        }
    }
    layer.setDevicePixelRatio(scale);
    gaussianBlur(layer, HeroBackdrop::blurRadius);
    QImage saturated = saturate(layer, HeroBackdrop::saturation);
    // The ratio is set again on the saturated copy, because that copy is the image returned and
    // later drawn in points.
    saturated.setDevicePixelRatio(scale);
    return saturated;
}

} // namespace

const QImage& HeroBackdrop::image(const std::optional<QImage>& artwork, bool hasTrack, const QSizeF& size,
                                  double devicePixelRatio)
{
    // Artwork is keyed by QImage::cacheKey, which changes whenever the image's data changes. No
    // artwork at all is keyed as 0.
    const Key key{artwork ? artwork->cacheKey() : 0, hasTrack, size, devicePixelRatio};
    if (m_key != key) {
        m_image = render(artwork, hasTrack, size, devicePixelRatio);
        m_key = key;
        // Only real renders are counted. Repeated calls with the same key return the kept image
        // unchanged.
        ++m_renderCount;
    }
    return m_image;
}

QImage HeroBackdrop::render(const std::optional<QImage>& artwork, bool hasTrack, const QSizeF& size,
                            double devicePixelRatio)
{
    // A ratio that is not finite or not positive counts as 1, and one above 8 is capped at 8. For
    // example, 2.5 stays 2.5, while 12 becomes 8.
    const double dpr = std::isfinite(devicePixelRatio) && devicePixelRatio > 0 ? std::min(devicePixelRatio, 8.0) : 1.0;
    if (!usable(size))
        return {};
    // A blur this wide has no detail to keep: it runs on a reduced image, scaled up when drawn.
    const double scale = dpr * BlurredImage::reductionFor(blurRadius * dpr);
    // The margin is three blur radii, 84 points on each side, beyond which a Gaussian of that
    // sigma contributes almost nothing.
    const double margin = 3 * blurRadius;
    const QImage art = blurredArt(artwork, hasTrack, size, scale, margin);

    // The image is full resolution at the clamped ratio, rounded up so that partial pixels at the
    // edges are covered.
    QImage backdrop(static_cast<int>(std::ceil(size.width() * dpr)), static_cast<int>(std::ceil(size.height() * dpr)),
                    QImage::Format_ARGB32_Premultiplied);
    backdrop.setDevicePixelRatio(dpr);
    backdrop.fill(Qt::transparent);
    QPainter painter(&backdrop);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF card(QPointF(), size);
    // The blurred art is drawn at half opacity over the card widened by the margin, which lines
    // its margin up with the card. The gradient then goes on at full opacity.
    painter.setOpacity(artOpacity);
    painter.drawImage(card.adjusted(-margin, -margin, margin, margin), art);
    painter.setOpacity(1);
    painter.fillRect(card, leadingToTrailingGradient(card, {black(0.66), black(0.34)}));
    painter.end();
    // The painter is ended first so it no longer holds the image when the clip rewrites it.
    // Clipping last cuts both the spread blur and the gradient to the rounded card.
    clipImageToPath(backdrop, continuousRoundedRect(card, cornerRadius));
    return backdrop;
}
