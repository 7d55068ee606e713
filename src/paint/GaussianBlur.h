#pragma once

#include <QImage>

/// Blurs `image` in place with a Gaussian of standard deviation `sigma`, in the image's logical
/// units (so σ × devicePixelRatio pixels), approximated by three box passes each way. A coverage
/// mask (Format_Alpha8) is blurred as it is, anything else as premultiplied ARGB32 (converted to
/// that format first). Beyond the edges lies transparency: leave a margin of 3σ around the
/// content to keep all of it. σ ≤ 0 changes nothing.
void gaussianBlur(QImage& image, double sigma);

/// The three box widths (odd, in pixels) whose successive passes approximate a Gaussian of
/// `sigmaPixels`.
struct BoxWidths {
    int widths[3];
};
BoxWidths gaussianBoxWidths(double sigmaPixels);
