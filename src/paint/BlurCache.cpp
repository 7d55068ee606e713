#include "paint/BlurCache.h"

#include <QHash>
#include <QTransform>

#include <cmath>

namespace {

size_t pathHash(const QPainterPath& path)
{
    size_t hash = qHash(path.elementCount());
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        // Rounded to 1/64 point, well below what a blur can show.
        hash = qHashMulti(hash, int(element.type), std::llround(element.x * 64), std::llround(element.y * 64));
    }
    return hash;
}

/// Where a shape's entry is kept relative to: its bounds' top left moved back to a whole device
/// pixel, so that the entry's image, made on whole device pixels, is drawn on them again.
QPointF entryOrigin(const QPainterPath& path, double devicePixelRatio)
{
    const QPointF topLeft = path.boundingRect().topLeft();
    const double dpr = std::isfinite(devicePixelRatio) && devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    return {std::floor(topLeft.x() * dpr) / dpr, std::floor(topLeft.y() * dpr) / dpr};
}

QBrush translated(QBrush brush, const QPointF& offset)
{
    if (brush.style() != Qt::SolidPattern && brush.style() != Qt::NoBrush)
        brush.setTransform(brush.transform() * QTransform::fromTranslate(offset.x(), offset.y()));
    return brush;
}

} // namespace

BlurCache::BlurCache(qint64 byteLimit) : m_byteLimit(byteLimit) {}

BlurCache& BlurCache::shared()
{
    static BlurCache cache;
    return cache;
}

bool BlurCache::Key::operator==(const Key& other) const
{
    return hash == other.hash && stroked == other.stroked && sigma == other.sigma &&
           devicePixelRatio == other.devicePixelRatio && path == other.path &&
           (stroked ? pen == other.pen : brush == other.brush);
}

BlurredImage BlurCache::fill(const QPainterPath& path, const QBrush& brush, double sigma, double devicePixelRatio)
{
    const QPointF origin = entryOrigin(path, devicePixelRatio);
    Key key;
    key.path = path.translated(-origin);
    key.brush = translated(brush, -origin);
    key.sigma = sigma;
    key.devicePixelRatio = devicePixelRatio;
    key.hash = qHashMulti(pathHash(key.path), key.brush.color().rgba(), int(key.brush.style()), sigma, devicePixelRatio);
    return lookUp(std::move(key), origin);
}

BlurredImage BlurCache::stroke(const QPainterPath& path, const QPen& pen, double sigma, double devicePixelRatio)
{
    const QPointF origin = entryOrigin(path, devicePixelRatio);
    Key key;
    key.stroked = true;
    key.path = path.translated(-origin);
    key.pen = pen;
    key.pen.setBrush(translated(pen.brush(), -origin));
    key.sigma = sigma;
    key.devicePixelRatio = devicePixelRatio;
    key.hash = qHashMulti(pathHash(key.path), pen.color().rgba(), pen.widthF(), int(pen.capStyle()), sigma,
                          devicePixelRatio, 1);
    return lookUp(std::move(key), origin);
}

BlurredImage BlurCache::lookUp(Key key, const QPointF& origin)
{
    for (auto entry = m_entries.begin(); entry != m_entries.end(); ++entry) {
        if (entry->key == key) {
            ++m_hits;
            m_entries.splice(m_entries.begin(), m_entries, entry);
            return {entry->blurred.image, entry->blurred.rect.translated(origin)};
        }
    }
    ++m_misses;
    // Kept at the device's resolution: a cached glow is drawn in many frames, so it is scaled up once.
    const BlurredImage blurred =
        (key.stroked ? BlurredImage::fromStroke(key.path, key.pen, key.sigma, key.devicePixelRatio)
                     : BlurredImage::fromFill(key.path, key.brush, key.sigma, key.devicePixelRatio))
            .atDeviceResolution(key.devicePixelRatio);
    m_bytes += blurred.image.sizeInBytes();
    m_entries.push_front({std::move(key), blurred});
    evictOverLimit();
    return {blurred.image, blurred.rect.translated(origin)};
}

void BlurCache::evictOverLimit()
{
    // The newest entry stays even when it alone is over the limit: it is about to be drawn.
    while (m_bytes > m_byteLimit && m_entries.size() > 1) {
        m_bytes -= m_entries.back().blurred.image.sizeInBytes();
        m_entries.pop_back();
    }
}

void BlurCache::resetStatistics() { m_hits = m_misses = 0; }

void BlurCache::clear()
{
    m_entries.clear();
    m_bytes = 0;
}
