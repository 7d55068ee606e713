#pragma once

#include "paint/DeviceImage.h"

#include <QRegion>
#include <QWidget>

#include <functional>

class IslandFrame;
class QPainter;
class QPainterPath;

/// Strokes `outline` as the island's faint outline.
void strokeIslandOutline(QPainter& painter, const QPainterPath& outline);
/// How far the outline's stroke and its antialiasing reach past the island, in points.
inline constexpr double islandOutlineReach = 2;

/// The island's faint outline, over its content: the island shape stroked in white 0.07, half a
/// point wide, at the frame as drawn. Takes no pointer input.
class IslandOutline : public QWidget {
    Q_OBJECT
public:
    explicit IslandOutline(const IslandFrame& frame, QWidget* parent = nullptr);
    ~IslandOutline() override;

    /// Where the stroke does not reach (`IslandBackdrop::opaqueRegion` of the island as drawn):
    /// a repaint wholly inside it draws nothing.
    void setInterior(const QRegion& region) { m_interior = region; }

    /// Asked at each repaint of the still island: while it answers true, the outline is drawn
    /// beneath, with the island's body, and this layer draws nothing.
    void setDrawnBeneath(std::function<bool()> drawnBeneath) { m_drawnBeneath = std::move(drawnBeneath); }

    /// The still outline's stroke, kept as an image.
    const DeviceImage& keptStroke() const { return m_stroke; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const IslandFrame& m_frame;
    QRegion m_interior;
    DeviceImage m_stroke;
    std::function<bool()> m_drawnBeneath;
};
