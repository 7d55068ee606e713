#include "controllers/ArtworkThumbnail.h"

#include "core/SelfContainedSvg.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    if (source.isValid()) {
        if (qint64(source.width()) * source.height() > maxSourcePixels)
            return std::nullopt;
        const int longSide = std::max(source.width(), source.height());
        if (longSide > maxPixelSize) {
            // Formats that can (JPEG) then decode at the reduced size directly.
            const double factor = double(maxPixelSize) / longSide;
            reader.setScaledSize(QSize(std::max(1, int(std::lround(source.width() * factor))),
                                       std::max(1, int(std::lround(source.height() * factor)))));
        }
    }
    QImage image = reader.read();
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
    // Only a regular file, checked on what was opened: a pipe or device put there (even after a
    // check of the name) would block or never end. Opening never waits and follows no link.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    QFile file;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    const QByteArray data = file.read(maxFileBytes + 1);
    if (data.size() > maxFileBytes)
        return std::nullopt;
    return fromData(data);
}

} // namespace ArtworkThumbnail
