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
    /// which is several times faster than the smooth scaling of every frame it is drawn in.
    BlurredImage atDeviceResolution(double devicePixelRatio) const;

    /// `path` filled with `brush`, blurred with a Gaussian of `sigma` points, rendered for a
    /// device of `devicePixelRatio`. Large blurs render at ½ or ¼ scale (a blurred image has no
    /// detail to lose) and are scaled up when drawn. The margin of 3σ keeps the whole glow. The
    /// shape's coverage is blurred and the brush painted through it, so a gradient keeps its
    /// colours where the shape has faded out.
    static BlurredImage fromFill(const QPainterPath& path, const QBrush& brush, double sigma, double devicePixelRatio);
    /// `path` stroked with `pen`, blurred the same way.
    static BlurredImage fromStroke(const QPainterPath& path, const QPen& pen, double sigma, double devicePixelRatio);

    /// The fraction of the device resolution a blur of `sigmaPixels` device pixels renders at:
    /// 1, ½ or ¼, so that σ stays at least two pixels of the reduced image.
    static double reductionFor(double sigmaPixels);
};
