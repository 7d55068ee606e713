#pragma once

#include "island/DeviceImage.h"

#include <QRegion>
#include <QWidget>

class IslandFrame;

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

    /// The still outline's stroke, kept as an image.
    const DeviceImage& keptStroke() const { return m_stroke; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const IslandFrame& m_frame;
    QRegion m_interior;
    DeviceImage m_stroke;
};
