#pragma once

#include "paint/BlurredImage.h"

#include <QBrush>
#include <QPainterPath>
#include <QPen>

#include <list>

/// Blurred fills and strokes kept for reuse, least recently used dropped first once the images
/// pass `byteLimit`. A shape is keyed by its geometry relative to its own bounds (so the same
/// island at another place is the same entry), its brush or pen, σ and the device pixel ratio.
/// Entries are kept at the device's full resolution (`BlurredImage::atDeviceResolution`).
/// Main thread only.
class BlurCache {
public:
    explicit BlurCache(qint64 byteLimit = 32 * 1024 * 1024);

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
    };

    BlurredImage lookUp(Key key, const QPointF& origin);
    void evictOverLimit();

    qint64 m_byteLimit;
    qint64 m_bytes = 0;
    std::list<Entry> m_entries; // most recently used first
    int m_hits = 0;
    int m_misses = 0;
};
