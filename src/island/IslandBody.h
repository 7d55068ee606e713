#pragma once

#include "paint/DeviceImage.h"

#include <QRect>
#include <QRegion>

class QPainter;
class QPainterPath;

/// The island's body painter: its soft shadow (black 0.6, blur 22, 18 points down) when shown,
/// and the black island shape over it.
class IslandBody {
public:
    /// Where the body of an island at `islandRect` paints, shadow included.
    static QRect paintedBounds(const QRectF& islandRect);
    /// The whole pixels the body of the island with `outline` covers opaquely, a little inside
    /// its antialiased edge: whatever lies beneath there never shows, and the outline's stroke
    /// does not reach in.
    static QRegion opaqueRegion(const QPainterPath& outline);

    void setShadowShown(bool shown) { m_shadowShown = shown; }
    bool isShadowShown() const { return m_shadowShown; }

    /// Paints the body of an island moving through `island` (bottom corners of `radius`): its
    /// shadow blurred afresh, as a resizing island casts a new one every frame.
    void paintMoving(QPainter& painter, const QRectF& island, double radius) const;
    /// The body of the island resting at `island`, with its outline stroked over it when
    /// `withOutline`: the same drawing for as long as the key holds.
    KeyedDrawing still(const QRectF& island, double radius, bool withOutline) const;
    /// Where `still` draws.
    QRectF stillBounds(const QRectF& island) const;

private:
    bool m_shadowShown = true;
};
