#pragma once

#include <QImage>
#include <QSize>

class QImageReader;

/// Reading a smaller picture than an image file holds.
namespace ScaledImageRead {

/// Reads `reader`'s picture at `size` (in the file's own orientation, as
/// `QImageReader::setScaledSize` takes it; no size reads the picture as it is). The decoder scales
/// while decoding where it does that right; otherwise the picture is decoded at its full size and
/// reduced here, without ever holding more than its decoded form and the result. A decoder may
/// still give another size than asked for: callers fit what they get. A null image when the
/// picture cannot be read.
QImage read(QImageReader& reader, QSize size);

/// Whether `reader`'s decoder gives a wrong picture when asked for a scaled size.
bool scalesWrongly(QImageReader& reader);

/// `image`, a 1-bit picture, reduced to `size` (no larger than it on either side): each pixel of
/// the result is the average of the pixels it covers.
QImage reduceOneBit(const QImage& image, QSize size);

} // namespace ScaledImageRead
