#pragma once

#include <QImage>
#include <QRectF>

class QBrush;
class QPainterPath;
class QPen;

/// A blurred rendering and where it goes: draw `image` scaled into `rect` (logical units, in the
/// coordinates of the path it was made from) with smooth scaling.
struct BlurredImage {
    QImage image;
    QRectF rect;

    bool isNull() const { return image.isNull(); }

    /// The same glow with its image scaled up once to the full resolution of a device of
    /// `devicePixelRatio`: more memory, but drawn without scaling, a plain blend of its pixels,
    /// which is several times faster than the smooth scaling of every frame it is drawn in. Its
    /// pixels are those the smooth scaling draws.
    BlurredImage atDeviceResolution(double devicePixelRatio) const;

    /// `path` filled with `brush`, blurred with a Gaussian of `sigma` points, rendered for a
    /// device of `devicePixelRatio`. Large blurs render at ½ or ¼ scale (a blurred image has no
    /// detail to lose) and are scaled up when drawn. The margin of 3σ keeps the whole glow. `rect`
    /// starts on a whole device pixel and spans whole pixels of the image. The
    /// shape's coverage is blurred and the brush painted through it, so a gradient keeps its
    /// colours where the shape has faded out.
    static BlurredImage fromFill(const QPainterPath& path, const QBrush& brush, double sigma, double devicePixelRatio);
    /// `path` stroked with `pen`, blurred the same way.
    static BlurredImage fromStroke(const QPainterPath& path, const QPen& pen, double sigma, double devicePixelRatio);
    /// The same, on the pixels of a stroke whose path spans `extent`: the parts of one line (a
    /// line growing along it) blurred this way share their pixels with the whole line's halo.
    /// With `needed`, only what lies there is sure to be drawn: the image covers no more than
    /// it and what the blur reaches it from (null when that is nothing of the halo).
    static BlurredImage fromStroke(const QPainterPath& path, const QPen& pen, double sigma, double devicePixelRatio,
                                   const QRectF& extent, const QRectF& needed = {});

    /// The fraction of the device resolution a blur of `sigmaPixels` device pixels renders at:
    /// 1, ½ or ¼, so that σ stays at least two pixels of the reduced image.
    static double reductionFor(double sigmaPixels);
};
