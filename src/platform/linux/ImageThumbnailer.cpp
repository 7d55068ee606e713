#include "platform/linux/ImageThumbnailer.h"

#include "core/MainThread.h"
#include "core/RegularFile.h"
#include "core/ScaledImageRead.h"
#include "core/SelfContainedSvg.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// Decoders refuse images whose full decode would need more than this many megabytes.
constexpr int kDecodeLimitMegabytes = 128;
constexpr qint64 kMaxImageBytes = 64 * 1024 * 1024;
constexpr qint64 kMaxSvgBytes = 8 * 1024 * 1024;
// What the type of a file is told from, with its name.
constexpr qint64 kTypeSniffBytes = 16 * 1024;

QSize fitted(QSize size, int side)
{
    if (size.isEmpty())
        return {};
    if (size.width() <= side && size.height() <= side)
        return size;
    return size.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage renderSvg(const QByteArray& svg, int side)
{
    if (svg.size() > kMaxSvgBytes || !SelfContainedSvg::refersOnlyToItself(svg))
        return {};
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};
    const QSize size = fitted(renderer.defaultSize().isEmpty() ? QSize(side, side) : renderer.defaultSize(), side);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

QImage readImage(const QByteArray& data, int side)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // An SVG under another name would reach the SVG decoder from here: it takes the SVG path.
    if (SelfContainedSvg::isSvgFormat(reader.format()))
        return renderSvg(data, side);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    QSize target;
    if (size.isValid()) {
        // The size is reported before the orientation is applied; scale before rotating.
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            size.transpose();
        target = fitted(size, side);
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            target.transpose();
    }
    QImage image = ScaledImageRead::read(reader, target);
    if (image.isNull())
        return {};
    if (image.width() > side || image.height() > side)
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

/// A thumbnail still being made at quit is abandoned with the process.
QThreadPool* thumbnailPool()
{
    static QThreadPool* pool = makeUnawaitedPool(2);
    return pool;
}

} // namespace

ImageThumbnailer::ImageThumbnailer(QThreadPool* pool) : m_pool(pool ? pool : thumbnailPool())
{
    QImageReader::setAllocationLimit(kDecodeLimitMegabytes);
}

QImage ImageThumbnailer::makeThumbnail(const QString& path, int pixelSide)
{
    if (pixelSide <= 0)
        return {};
    // Only a regular file, and only its own bytes: no link followed, no waiting on a FIFO.
    const RegularFile file(path, RegularFile::Links::refuse);
    if (!file.isOpen())
        return {};
    // Its type from its name and first bytes, before anything more of it is read.
    const QMimeType type =
        QMimeDatabase().mimeTypeForFileNameAndData(QFileInfo(path).fileName(), file.head(kTypeSniffBytes));
    const bool svg = type.inherits(QStringLiteral("image/svg+xml"));
    if (!svg && !type.name().startsWith(QLatin1String("image/")))
        return {};
    const std::optional<QByteArray> data = file.readAll(svg ? kMaxSvgBytes : kMaxImageBytes);
    if (!data)
        return {};
    return svg ? renderSvg(*data, pixelSide) : readImage(*data, pixelSide);
}

void ImageThumbnailer::request(const QString& path, int pixelSide, QObject* context, Done done)
{
    runInBackground<QImage>(
        context, [path, pixelSide] { return makeThumbnail(path, pixelSide); }, std::move(done), m_pool);
}
