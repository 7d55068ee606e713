#pragma once

#include <QPointF>
#include <QRegion>
#include <QWidget>

#include <functional>

class QPainter;

/// One part of the System facet (a ring, the load card, a tile, the volume list) as a surface of
/// its own, so that a repaint asked of it touches it alone. It lies on the facet's black and
/// paints that black itself; the facet draws the part in its own content coordinates, over the
/// region that needs it.
class SystemPart : public QWidget {
    Q_OBJECT
public:
    /// `paint` draws the part, given the region to repaint in content coordinates.
    using Painter = std::function<void(QPainter& painter, const QRegion& dirty)>;

    SystemPart(Painter paint, QWidget* parent);

    /// Covers `area` of the parent, whose content starts at `contentOrigin`.
    void place(const QRect& area, QPointF contentOrigin);
    /// Repaints where this part meets `area`, given in the parent's coordinates.
    void updateArea(const QRect& area);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// Where this part's top-left pixel lies in content coordinates.
    QPoint contentOffset() const;

    Painter m_paint;
    QPointF m_contentOrigin;
};
