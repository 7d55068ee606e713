#pragma once

#include <QImage>
#include <QPainterPath>
#include <QSizeF>

/// `image` scaled, keeping its proportions, to cover `size` (logical units) and cropped to it
/// about the centre, rendered for `devicePixelRatio`. A null image or empty size gives a null image.
QImage scaledToFill(const QImage& image, const QSizeF& size, double devicePixelRatio = 1.0);

/// `image` with its saturation scaled by `factor` (0 grey, 1 unchanged, above 1 more vivid),
/// luminance kept (Rec. 709 weights); alpha unchanged.
QImage saturate(const QImage& image, double factor);

/// Cuts `image` to `path` (in the image's logical units): what lies outside becomes transparent,
/// the edge antialiased. The image becomes premultiplied ARGB32 if it was not.
void clipImageToPath(QImage& image, const QPainterPath& path);
