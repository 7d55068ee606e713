/*
 * Caches decoded square badge pictures per clip id and pixel side. request starts at most one
 * background decode per key on a one-thread pool and gathers every waiter's callback until that
 * decode ends. The result callback then fills the image cache or marks the key failed, and calls
 * the waiters whose context still exists. A failed key is not decoded again until clear, and a
 * cache release empties only the images.
 */
#include "facets/ClipBadgeImages.h"

#include "core/MainThread.h"
#include "core/ReleasableCaches.h"
#include "core/ScaledImageRead.h"

#include <QBuffer>
#include <QImageReader>

#include <cmath>

namespace {

/// Decodes the pictures of the clipboard's rows; one still being decoded at the end is abandoned.
QThreadPool* badgeDecoder()
{
    static QThreadPool* pool = makeWorkerPool(1);
    return pool;
}

} // namespace

ClipBadgeImages::ClipBadgeImages(ReleasableCaches* releasable)
{
    if (releasable)
        m_release = releasable->add([this] { m_images.clear(); });
}

ClipBadgeImages& ClipBadgeImages::shared()
{
    static ClipBadgeImages images(&ReleasableCaches::shared());
    return images;
}

ClipBadgeImages::State ClipBadgeImages::state(const QUuid& id, int pixelSide) const
{
    const Key key{id, pixelSide};
    if (m_images.contains(key))
        return State::ready;
    if (m_failed.contains(key))
        return State::failed;
    if (m_waiting.contains(key))
        return State::decoding;
    return State::unknown;
}

QImage ClipBadgeImages::image(const QUuid& id, int pixelSide) const
{
    const QImage* found = m_images.object(Key{id, pixelSide});
    return found ? *found : QImage();
}

void ClipBadgeImages::request(const QUuid& id, const QByteArray& png, int pixelSide, QObject* context,
                              std::function<void()> ready)
{
    const Key key{id, pixelSide};
    if (m_images.contains(key) || m_failed.contains(key))
        return;
    // Only the first waiter of a key starts a decode; later ones join its list.
    const bool started = m_waiting.contains(key);
    m_waiting[key].append({QPointer<QObject>(context), std::move(ready)});
    if (started)
        return;
    // Owned by the application object, which outlives every request.
    runInBackground<std::optional<QImage>>(
        QCoreApplication::instance(), [png, pixelSide] { return decodeSquare(png, pixelSide); },
        [this, key](std::optional<QImage> decoded) {
            if (decoded)
                m_images.insert(key, new QImage(*decoded), int(std::min<qsizetype>(decoded->sizeInBytes(), 1 << 30)));
            else
                m_failed.insert(key, true);
            // Taken before calling back, so the key no longer reads decoding and a callback that
            // asks again finds it ready or failed.
            const auto waiting = m_waiting.take(key);
            for (const auto& [receiver, callback] : waiting) {
                if (receiver && callback)
                    callback();
            }
        },
        badgeDecoder());
}

std::optional<QImage> ClipBadgeImages::decodeSquare(const QByteArray& png, int side)
{
    if (png.isEmpty() || side <= 0)
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    QSize scaled;
    if (size.isValid() && size.width() > 0 && size.height() > 0) {
        // Scaled while reading where the format allows: only the square's worth is kept.
        const double scale = std::max(double(side) / size.width(), double(side) / size.height());
        if (scale < 1)
            scaled = QSize(std::max(side, int(std::ceil(size.width() * scale))),
                           std::max(side, int(std::ceil(size.height() * scale))));
    }
    QImage image = ScaledImageRead::read(reader, scaled);
    if (image.isNull())
        return std::nullopt;
    const QImage filled = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // Centre crop: the 200×100 example keeps x from 50 to 150.
    const QRect square((filled.width() - side) / 2, (filled.height() - side) / 2, side, side);
    return filled.copy(square).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void ClipBadgeImages::clear()
{
    m_images.clear();
    m_failed.clear();
}
