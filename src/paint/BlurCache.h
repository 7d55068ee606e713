#pragma once

#include "core/Subscription.h"
#include "paint/BlurredImage.h"

#include <QBrush>
#include <QPainterPath>
#include <QPen>

#include <list>

class ReleasableCaches;

/// Blurred fills and strokes kept for reuse, least recently used dropped first once the images
/// pass `byteLimit` at one device pixel a point, r² times as much at r (the same glows, at r² the
/// pixels); the newest entry stays whatever its size. A shape is keyed by its geometry relative
/// to its own bounds (so the same island at another place is the same entry), its brush or pen,
/// σ and the device pixel ratio.
/// Entries are kept at the device's full resolution (`BlurredImage::atDeviceResolution`).
///
/// Given a registry of releasable caches, it lets go at each release of whatever was last used
/// before the island closed: the glows of the open island go, those of the closed one stay.
/// Main thread only.
class BlurCache {
public:
    /// Enough for the glows and the shadow of the tallest island, open, with the closed
    /// island's beside them.
    static constexpr qint64 defaultByteLimit = 8 * 1024 * 1024;

    explicit BlurCache(qint64 byteLimit = defaultByteLimit, ReleasableCaches* releasable = nullptr);

    /// The cache every view shares.
    static BlurCache& shared();

    /// `BlurredImage::fromFill` of the arguments, from the cache when it holds it.
    BlurredImage fill(const QPainterPath& path, const QBrush& brush, double sigma, double devicePixelRatio);
    /// `BlurredImage::fromStroke` of the arguments, from the cache when it holds it.
    BlurredImage stroke(const QPainterPath& path, const QPen& pen, double sigma, double devicePixelRatio);

    int hits() const { return m_hits; }
    int misses() const { return m_misses; }
    void resetStatistics();
    int count() const { return static_cast<int>(m_entries.size()); }
    qint64 byteCount() const { return m_bytes; }
    void clear();
    /// Drops every entry last used before the island last closed.
    void releaseUnused();

private:
    struct Key {
        size_t hash = 0;
        bool stroked = false;
        QPainterPath path; // moved so its bounds start at the origin
        QBrush brush;
        QPen pen;
        double sigma = 0;
        double devicePixelRatio = 1;
        bool operator==(const Key& other) const;
    };
    struct Entry {
        Key key;
        BlurredImage blurred; // in the coordinates of `key.path`
        /// The registry's count of closings at the entry's last use.
        quint64 closing = 0;
    };

    BlurredImage lookUp(Key key, const QPointF& origin);
    void evictOverLimit();
    /// The limit for the device pixel ratio of the newest entry.
    qint64 currentLimit() const;
    quint64 closings() const;

    qint64 m_byteLimit;
    qint64 m_bytes = 0;
    std::list<Entry> m_entries; // most recently used first
    int m_hits = 0;
    int m_misses = 0;
    ReleasableCaches* m_releasable;
    Subscription m_release;
};
