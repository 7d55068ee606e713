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

/// The picture's bytes for its decoder, which reads them a piece at a time: once a stop is
/// requested they end, and the decoder gives up.
class StoppableBuffer : public QBuffer {
public:
    explicit StoppableBuffer(const ImageThumbnailer::StopRequest& stopRequested) : m_stopRequested(stopRequested) {}

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_stopRequested && m_stopRequested())
            return -1;
        return QBuffer::readData(data, maxSize);
    }

private:
    const ImageThumbnailer::StopRequest& m_stopRequested;
};

QImage readImage(const QByteArray& data, int side, const ImageThumbnailer::StopRequest& stopRequested)
{
    StoppableBuffer buffer(stopRequested);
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
    if (image.isNull() || (stopRequested && stopRequested()))
        return {};
    if (image.width() > side || image.height() > side)
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

/// A thumbnail still being made at the end is abandoned.
QThreadPool* thumbnailPool()
{
    static QThreadPool* pool = makeWorkerPool(2);
    return pool;
}

} // namespace

ImageThumbnailer::ImageThumbnailer(QThreadPool* pool) : m_pool(pool ? pool : thumbnailPool())
{
    QImageReader::setAllocationLimit(kDecodeLimitMegabytes);
}

QImage ImageThumbnailer::makeThumbnail(const QString& path, int pixelSide, const StopRequest& stopRequested)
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
    if (stopRequested && stopRequested())
        return {};
    return svg ? renderSvg(*data, pixelSide) : readImage(*data, pixelSide, stopRequested);
}

void ImageThumbnailer::request(const QString& path, int pixelSide, QObject* context, Done done)
{
    // At the program's end a picture under way is given up.
    auto* worker = qobject_cast<WorkerPool*>(m_pool);
    StopRequest stopRequested;
    if (worker)
        stopRequested = [worker] { return worker->isStopping(); };
    runInBackground<QImage>(
        context, [path, pixelSide, stopRequested] { return makeThumbnail(path, pixelSide, stopRequested); },
        std::move(done), m_pool);
}
