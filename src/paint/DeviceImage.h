#pragma once

#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QTransform>

#include <functional>
#include <optional>

class QPainter;
class QRegion;

/// A drawing kept as an image in the device pixels it lands on: made once where it is drawn,
/// then blended pixel for pixel. Drawing it costs the same wherever it is clipped, where a thin
/// stroke or an antialiased fill clipped to a ragged region is many times slower.
///
/// The drawing is named by a key of the caller's (its shape); it is made again when the key,
/// or the painter's mapping to device pixels, changes.
class DeviceImage {
public:
    struct Key {
        QRectF shape;
        double radius = 0;
        /// Whatever else tells drawings of the same shape apart (a mode, a layer shown or not).
        int variant = 0;
        bool operator==(const Key&) const = default;
    };
    using Paint = std::function<void(QPainter&)>;

    /// Draws what `paint` draws within `bounds` (the painter's coordinates), from the image
    /// kept for `key`. Returns false, drawing nothing, when the painter rotates or shears.
    bool draw(QPainter& painter, const Key& key, const QRectF& bounds, const Paint& paint);

    /// How many times the image was made.
    int renderCount() const { return m_renderCount; }

private:
    std::optional<Key> m_key;
    QTransform m_toDevice;
    QImage m_image;
    QPoint m_origin;
    int m_renderCount = 0;
};

/// A drawing named by its key: it draws the same until the key changes.
struct KeyedDrawing {
    DeviceImage::Key key;
    DeviceImage::Paint paint;
};

/// Draws `image` (at the painter's device resolution, its `devicePixelRatio` that of the
/// painter's device) with its top left at `topLeft` moved to the nearest whole device pixel, at
/// `opacity`: one image pixel on one device pixel, a plain blend. Returns false, drawing nothing,
/// when the painter rotates or shears or the image is at another resolution.
bool drawAtDevicePixels(QPainter& painter, const QImage& image, const QPointF& topLeft, double opacity = 1.0);

/// Calls `draw` once for each rectangle of `region` with the painter clipped to it, or once
/// unclipped when the region is one rectangle (a widget's paint is clipped to its region
/// already). Images and fills clipped to a rectangle are blended directly; clipped to a ragged
/// region they go span by span through Qt's worker threads, which costs more than the
/// blending for a region as thin as a ring around the island.
void forEachClipRect(QPainter& painter, const QRegion& region, const std::function<void()>& draw);
/// The same for `region`, a part of the paint event's `painted`: clipped to each of its
/// rectangles unless it is the whole.
void forEachClipRect(QPainter& painter, const QRegion& region, const QRegion& painted,
                     const std::function<void()>& draw);
