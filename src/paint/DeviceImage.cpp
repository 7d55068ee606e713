/*
 * Keeps a drawing as an image in device pixels and draws it back under a translation-only mapping,
 * so the painter blends pixels one for one. `DeviceImage::draw` renders again only when the
 * caller's key or the painter's device transform changes. `drawAtDevicePixels` places an image the
 * caller already holds in the same way. `forEachClipRect` clips the drawing to each rectangle of a
 * region in turn.
 */
#include "paint/DeviceImage.h"

#include "paint/ScopedPainterState.h"

#include <QPainter>
#include <QRegion>

#include <cmath>

bool DeviceImage::draw(QPainter& painter, const Key& key, const QRectF& bounds, const Paint& paint)
{
    const QTransform toDevice = painter.deviceTransform();
    // Rotation or shear returns false before any state changes, leaving the caller to draw
    // directly.
    if (toDevice.type() > QTransform::TxScale)
        return false;
    if (m_key != key || m_toDevice != toDevice) {
        const QRectF device = toDevice.mapRect(bounds);
        const QPoint origin(int(std::floor(device.left())), int(std::floor(device.top())));
        // Device bounds 10.4…20.2 give origin 10 and width ceil(20.2) − 10 = 11; empty bounds
        // still get one pixel.
        const QSize size(std::max(1, int(std::ceil(device.right())) - origin.x()),
                         std::max(1, int(std::ceil(device.bottom())) - origin.y()));
        m_image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_image.fill(Qt::transparent);
        QPainter image(&m_image);
        // The image is drawn with the target painter's hints, so antialiasing matches a direct
        // draw.
        image.setRenderHints(painter.renderHints());
        image.setTransform(toDevice * QTransform::fromTranslate(-origin.x(), -origin.y()));
        paint(image);
        // Ended before the image is drawn or kept.
        image.end();
        m_origin = origin;
        m_key = key;
        m_toDevice = toDevice;
        ++m_renderCount;
    }
    // One image pixel on one device pixel: the painter's own mapping undone, moved to the origin.
    ScopedPainterState state(painter);
    painter.resetTransform();
    // The inverse of the device transform cancels the device's own scale, leaving only a move to
    // the origin in device pixels.
    painter.setWorldTransform(QTransform::fromTranslate(m_origin.x(), m_origin.y()) *
                              painter.deviceTransform().inverted());
    painter.drawImage(QPointF(0, 0), m_image);
    return true;
}

bool drawAtDevicePixels(QPainter& painter, const QImage& image, const QPointF& topLeft, double opacity)
{
    const QTransform toDevice = painter.deviceTransform();
    // Requires a uniform scale equal to the image's ratio.
    if (toDevice.type() > QTransform::TxScale || toDevice.m11() != toDevice.m22() ||
        image.devicePixelRatio() != toDevice.m11())
        return false;
    // A null image or a non-positive opacity still returns true, since nothing needed drawing.
    if (image.isNull() || !(opacity > 0))
        return true;
    const QPointF device = toDevice.map(topLeft);
    // Rounded to the nearest pixel here, whereas `DeviceImage` takes the floor of its bounds.
    const QPointF origin(std::round(device.x()), std::round(device.y()));
    ScopedPainterState state(painter);
    painter.setOpacity(painter.opacity() * std::min(opacity, 1.0));
    painter.resetTransform();
    painter.setWorldTransform(QTransform::fromTranslate(origin.x(), origin.y()) * painter.deviceTransform().inverted());
    // Source and target in pixels: drawn unscaled whatever the image's ratio.
    const QRectF pixels(QPointF(0, 0), QSizeF(image.size()));
    painter.drawImage(pixels, image, pixels);
    return true;
}

void forEachClipRect(QPainter& painter, const QRegion& region, const std::function<void()>& draw)
{
    forEachClipRect(painter, region, region, draw);
}

void forEachClipRect(QPainter& painter, const QRegion& region, const QRegion& painted, const std::function<void()>& draw)
{
    // The paint event clips to what it paints already: one rectangle that is all of it needs no clip.
    if (region == painted && region.rectCount() <= 1) {
        draw();
        return;
    }
    // Each clip intersects the existing one, and `draw` runs once per rectangle; an empty region
    // that differs from `painted` draws nothing.
    for (const QRect& rect : region) {
        ScopedPainterState state(painter);
        painter.setClipRect(rect, Qt::IntersectClip);
        draw();
    }
}
