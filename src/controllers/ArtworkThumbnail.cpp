#include "controllers/ArtworkThumbnail.h"

#include "core/RegularFile.h"
#include "core/ScaledImageRead.h"
#include "core/SelfContainedSvg.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace ArtworkThumbnail {
namespace {

std::optional<QImage> decode(QIODevice& device, const QByteArray& data)
{
    QImageReader reader(&device);
    // Artwork comes from players and the web: a picture that draws from other files would open
    // whatever it names, and a pipe among them would block the decoding for ever.
    if (SelfContainedSvg::isSvgFormat(reader.format()) && !SelfContainedSvg::refersOnlyToItself(data))
        return std::nullopt;
    reader.setAutoTransform(true);
    const QSize source = reader.size();
    QSize scaled;
    if (source.isValid()) {
        if (qint64(source.width()) * source.height() > maxSourcePixels)
            return std::nullopt;
        const int longSide = std::max(source.width(), source.height());
        if (longSide > maxPixelSize) {
            // Formats that can (JPEG) then decode at the reduced size directly.
            const double factor = double(maxPixelSize) / longSide;
            scaled = QSize(std::max(1, int(std::lround(source.width() * factor))),
                           std::max(1, int(std::lround(source.height() * factor))));
        }
    }
    QImage image = ScaledImageRead::read(reader, scaled);
    if (image.isNull())
        return std::nullopt;
    if (std::max(image.width(), image.height()) > maxPixelSize)
        image = image.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace

std::optional<QImage> fromData(const QByteArray& data)
{
    if (data.isEmpty())
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decode(buffer, data);
}

std::optional<QImage> fromFile(const QString& path)
{
    // The player names the file: a pipe or device put there would block or never end.
    const std::optional<QByteArray> data = RegularFile::read(path, maxFileBytes, RegularFile::Links::refuse);
    if (!data)
        return std::nullopt;
    return fromData(*data);
}

} // namespace ArtworkThumbnail
