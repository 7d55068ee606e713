/*
 * Measures and trims painter paths by flattening each subpath into polygons and walking their
 * segments by length. Both functions flatten the same way, so a fraction of pathLength marks the
 * point where trimPath cuts.
 */
#include "paint/PathTrim.h"

#include <QLineF>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Curves are flattened at the scale of an 8× zoom: well under a tenth of a pixel off at the
// sizes the island draws, also at device pixel ratio 2.
constexpr double flatteningScale = 8.0;

QList<QPolygonF> flattened(const QPainterPath& path)
{
    // Flattening in the enlarged space yields shorter segments per curve; mapping back down
    // restores the original coordinates.
    const QTransform up = QTransform::fromScale(flatteningScale, flatteningScale);
    const QTransform down = QTransform::fromScale(1 / flatteningScale, 1 / flatteningScale);
    QList<QPolygonF> polygons = path.toSubpathPolygons(up);
    for (QPolygonF& polygon : polygons)
        polygon = down.map(polygon);
    return polygons;
}

double polygonLength(const QPolygonF& polygon)
{
    double length = 0;
    for (qsizetype i = 1; i < polygon.size(); ++i)
        length += QLineF(polygon[i - 1], polygon[i]).length();
    return length;
}

// A non-finite fraction counts as 0, so a NaN end trims everything away.
double clampedFraction(double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0; }

} // namespace

double pathLength(const QPainterPath& path)
{
    double length = 0;
    for (const QPolygonF& polygon : flattened(path))
        length += polygonLength(polygon);
    return length;
}

QPainterPath trimPath(const QPainterPath& path, double from, double to)
{
    QPainterPath trimmed;
    const QList<QPolygonF> polygons = flattened(path);
    double total = 0;
    for (const QPolygonF& polygon : polygons)
        total += polygonLength(polygon);
    // With a total of 200, from 0.25 and to 0.5 give the window 50…100. A zero or NaN total, or
    // start ≥ end, returns the empty path.
    const double start = clampedFraction(from) * total, end = clampedFraction(to) * total;
    if (!(total > 0) || start >= end)
        return trimmed;

    double walked = 0; // length before the current segment
    for (const QPolygonF& polygon : polygons) {
        bool drawing = false;
        for (qsizetype i = 1; i < polygon.size() && walked < end; ++i) {
            const QLineF segment(polygon[i - 1], polygon[i]);
            const double length = segment.length();
            const double segmentEnd = walked + length;
            // Segments wholly before the window, and zero-length ones, are skipped. t0 and t1 clip
            // the overlapping ends: start 50 with walked 40 and length 20 gives t0 0.5.
            if (segmentEnd > start && length > 0) {
                const double t0 = std::max(0.0, (start - walked) / length);
                const double t1 = std::min(1.0, (end - walked) / length);
                if (!drawing) {
                    trimmed.moveTo(segment.pointAt(t0));
                    drawing = true;
                }
                trimmed.lineTo(segment.pointAt(t1));
            }
            walked = segmentEnd;
        }
        // No later subpath is visited once the end is reached. Each polygon starts with drawing
        // false, so every subpath gets its own moveTo.
        if (walked >= end)
            break;
    }
    return trimmed;
}
