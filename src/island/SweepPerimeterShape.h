#pragma once

#include "paint/IslandRadii.h"

#include <QPainterPath>
#include <QRectF>

/// The island's outline without its top edge, as an open path: from the top-left corner down
/// the left ear and side, along the bottom, up the right side to the top-right corner. It traces
/// exactly the curves of `IslandShape`, so trimming it from 0 to p grows a line along the
/// island's visible border.
struct SweepPerimeterShape {
    double topRadius = IslandRadii::standardTop;
    double bottomRadius = 0;

    QPainterPath path(const QRectF& rect) const;
};
