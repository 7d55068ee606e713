/*
 * Keeps blurred fills and strokes in a list with the most recently used first, so a glow that is
 * drawn again costs a lookup instead of a blur. `fill` and `stroke` shift the path so that its
 * bounds start on a whole device pixel, then build a `Key` from the shifted geometry, the style, σ
 * and the ratio. `lookUp` moves a hit to the front, or renders a miss at device resolution and
 * evicts from the back. With a registry, each release drops entries not used since the latest
 * closing.
 */
#include "paint/BlurCache.h"

#include "core/ReleasableCaches.h"

#include <QHash>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// The hash only speeds up comparison: `Key::operator==` still compares the paths themselves.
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
    // A non-finite or non-positive ratio falls back to 1.
    const double dpr = std::isfinite(devicePixelRatio) && devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // The origin never lies right of or below the bounds, and lies within one device pixel of
    // them: x 10.3 at ratio 2 gives floor(20.6) / 2 = 10.0.
    return {std::floor(topLeft.x() * dpr) / dpr, std::floor(topLeft.y() * dpr) / dpr};
}

QBrush translated(QBrush brush, const QPointF& offset)
{
    // Only a brush with a pattern transform depends on position. Moving it with the path keeps a
    // gradient where it was on the shape, and a solid brush stays equal at any place.
    if (brush.style() != Qt::SolidPattern && brush.style() != Qt::NoBrush)
        brush.setTransform(brush.transform() * QTransform::fromTranslate(offset.x(), offset.y()));
    return brush;
}

} // namespace

BlurCache::BlurCache(qint64 byteLimit, ReleasableCaches* releasable) : m_byteLimit(byteLimit), m_releasable(releasable)
{
    // From here on, the registry can call `releaseUnused` on this cache.
    if (m_releasable)
        m_release = m_releasable->add([this] { releaseUnused(); });
}

BlurCache& BlurCache::shared()
{
    // Built on the first call, with the shared registry.
    static BlurCache cache(defaultByteLimit, &ReleasableCaches::shared());
    return cache;
}

// Without a registry every stamp is 0, so `releaseUnused` keeps every entry.
quint64 BlurCache::closings() const { return m_releasable ? m_releasable->closings() : 0; }

bool BlurCache::Key::operator==(const Key& other) const
{
    // The hash rejects most mismatches cheaply. Only the pen decides for strokes and only the
    // brush for fills, since the other member is left at its default.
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
    // Gradients are not in the hash; two fills that differ only there are told apart by
    // `operator==`.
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
    // The trailing 1 is a term that fill hashes lack. `stroked` in the `Key` separates strokes
    // from fills in any case.
    key.hash = qHashMulti(pathHash(key.path), pen.color().rgba(), pen.widthF(), int(pen.capStyle()), sigma,
                          devicePixelRatio, 1);
    return lookUp(std::move(key), origin);
}

BlurredImage BlurCache::lookUp(Key key, const QPointF& origin)
{
    // A linear scan, so the cost grows with the number of entries.
    for (auto entry = m_entries.begin(); entry != m_entries.end(); ++entry) {
        if (entry->key == key) {
            ++m_hits;
            // Stamping the current count of closings marks the entry as used since the last
            // closing, so a release keeps it.
            entry->closing = closings();
            // `splice` relinks the node at the front without copying the image, and `entry` stays
            // valid.
            m_entries.splice(m_entries.begin(), m_entries, entry);
            // Stored rectangles are relative to the origin; they are moved back to where the
            // caller drew.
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
    m_entries.push_front({std::move(key), blurred, closings()});
    // Eviction runs after the push, so the limit follows this entry's ratio.
    evictOverLimit();
    return {blurred.image, blurred.rect.translated(origin)};
}

void BlurCache::evictOverLimit()
{
    // The newest entry stays even when it alone is over the limit: it is about to be drawn.
    const qint64 limit = currentLimit();
    // At ratio 2 the default limit is 8 MiB × 4 = 32 MiB.
    while (m_bytes > limit && m_entries.size() > 1) {
        m_bytes -= m_entries.back().blurred.image.sizeInBytes();
        m_entries.pop_back();
    }
}

qint64 BlurCache::currentLimit() const
{
    const double newest = m_entries.empty() ? 1.0 : m_entries.front().key.devicePixelRatio;
    // The ratio is clamped to 1…8, so a ratio of 0.5 still gets the base limit.
    const double ratio = std::isfinite(newest) ? std::clamp(newest, 1.0, 8.0) : 1.0;
    return qint64(double(m_byteLimit) * ratio * ratio);
}

void BlurCache::resetStatistics() { m_hits = m_misses = 0; }

void BlurCache::clear()
{
    m_entries.clear();
    m_bytes = 0;
}

void BlurCache::releaseUnused()
{
    const quint64 lastClosing = closings();
    // Only entries stamped with the latest closing count survive; each one removed gives its bytes
    // back.
    std::erase_if(m_entries, [&](const Entry& entry) {
        if (entry.closing == lastClosing)
            return false;
        m_bytes -= entry.blurred.image.sizeInBytes();
        return true;
    });
}
