#pragma once

#include "paint/DeviceImage.h"

#include <QRect>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <optional>

class QPainterPath;

class IslandFrame;

/// The island's body: its soft shadow (black 0.6, blur 22, 18 points down) when shown, and the
/// black island shape over it, at the frame as drawn. Takes no pointer input.
class IslandBackdrop : public QWidget {
    Q_OBJECT
public:
    explicit IslandBackdrop(const IslandFrame& frame, QWidget* parent = nullptr);
    ~IslandBackdrop() override;

    void setShadowShown(bool shown);
    bool isShadowShown() const { return m_shadowShown; }

    /// Where the body of an island at `islandRect` paints, shadow included.
    static QRect paintedBounds(const QRectF& islandRect);
    /// The whole pixels the body of the island with `outline` covers opaquely, a little inside
    /// its antialiased edge: whatever lies beneath there never shows, and the outline's stroke
    /// does not reach in.
    static QRegion opaqueRegion(const QPainterPath& outline);

    /// `opaqueRegion` of the island as drawn now, or nothing while it moves (the body drawn at
    /// paint time may have moved on). A repaint wholly inside it is filled black, no shadow drawn.
    void setOpaqueRegion(const QRegion& region) { m_opaque = region; }

    /// Asked at each repaint of the still island: while it answers true, the island's outline
    /// is drawn here with the body, for the outline's own layer draws none (see
    /// `IslandOutline::setDrawnBeneath`).
    void setDrawsOutline(std::function<bool()> drawsOutline) { m_drawsOutline = std::move(drawsOutline); }

    /// The still island's body as it is drawn now (its shadow, the black shape and the outline
    /// while that is drawn here), or nothing while the island moves.
    std::optional<KeyedDrawing> stillBody() const;
    /// Asked at each repaint: where the body is drawn already, beneath this layer (see
    /// `AuraView::setCover`); it is not drawn there again.
    void setDrawnBeneath(std::function<QRegion()> drawnBeneath) { m_drawnBeneath = std::move(drawnBeneath); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static QPainterPath shapeOf(const QRectF& island, double radius);
    /// Where the still body draws.
    QRectF stillBounds() const;

    const IslandFrame& m_frame;
    bool m_shadowShown = true;
    QRegion m_opaque;
    /// The still island's body, kept as an image.
    DeviceImage m_body;
    std::function<bool()> m_drawsOutline;
    std::function<QRegion()> m_drawnBeneath;
};
