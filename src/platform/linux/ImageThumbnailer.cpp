#include "platform/linux/ImageThumbnailer.h"

#include "core/MainThread.h"

#include <QFile>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QSvgRenderer>
#include <QThreadPool>

#include <sys/stat.h>

namespace {

// Decoders refuse images whose full decode would need more than this many megabytes.
constexpr int kDecodeLimitMegabytes = 128;
constexpr qint64 kMaxSvgBytes = 8 * 1024 * 1024;

bool isRegularFile(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

QSize fitted(QSize size, int side)
{
    if (size.isEmpty())
        return {};
    if (size.width() <= side && size.height() <= side)
        return size;
    return size.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage renderSvg(const QString& path, int side)
{
    QFile file(path);
    if (file.size() > kMaxSvgBytes || !file.open(QIODevice::ReadOnly))
        return {};
    QSvgRenderer renderer(file.readAll());
    if (!renderer.isValid())
        return {};
    const QSize size = fitted(renderer.defaultSize().isEmpty() ? QSize(side, side) : renderer.defaultSize(), side);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

QImage readImage(const QString& path, int side)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (size.isValid()) {
        // The size is reported before the orientation is applied; scale before rotating.
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            size.transpose();
        QSize target = fitted(size, side);
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            target.transpose();
        reader.setScaledSize(target);
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (image.width() > side || image.height() > side)
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace

ImageThumbnailer::ImageThumbnailer(QThreadPool* pool) : m_pool(pool ? pool : QThreadPool::globalInstance())
{
    QImageReader::setAllocationLimit(kDecodeLimitMegabytes);
}

QImage ImageThumbnailer::makeThumbnail(const QString& path, int pixelSide)
{
    // Only regular files: opening a FIFO would block, a device could be endless.
    if (pixelSide <= 0 || !isRegularFile(path))
        return {};
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    if (type.inherits(QStringLiteral("image/svg+xml")))
        return renderSvg(path, pixelSide);
    if (type.name().startsWith(QLatin1String("image/")))
        return readImage(path, pixelSide);
    return {};
}

void ImageThumbnailer::request(const QString& path, int pixelSide, QObject* context, Done done)
{
    runInBackground<QImage>(
        context, [path, pixelSide] { return makeThumbnail(path, pixelSide); }, std::move(done), m_pool);
}
