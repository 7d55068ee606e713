/*
 * Tests the island's outline geometry and the painting helpers around it. `IslandShape` and
 * `SweepPerimeterShape` paths are compared element by element with hand-written step tables, after
 * those tables are turned into the cubic elements `QPainterPath` stores. The sweep is also checked
 * against a finely flattened island outline, and the island's fill is checked by probing pixels.
 * Further tests cover trimming a path by length, continuous rounded rectangles and capsules,
 * evenly spaced gradients, centring inside insets, and a Y-axis perspective rotation compared with
 * `QTransform::rotate`.
 */
#include "island/LayoutGeometry.h"
#include "island/SweepPerimeterShape.h"
#include "paint/Gradients.h"
#include "paint/IslandRadii.h"
#include "paint/IslandShape.h"
#include "paint/PathTrim.h"
#include "paint/RoundedShapes.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <cmath>

namespace {

/// One step of an outline as its table gives it: a move, a line, or a quadratic with its control.
struct Step {
    enum Kind { move, line, quad } kind;
    QPointF end;
    // Only read for `quad`; moves and lines leave it at the origin.
    QPointF control = {};
};

/// The elements Qt stores for `steps`: a quadratic becomes a cubic with controls two thirds of
/// the way to the quadratic's control; a line or curve to where the path already is adds nothing.
QList<QPainterPath::Element> expectedElements(const QList<Step>& steps)
{
    QList<QPainterPath::Element> elements;
    // Starts at the origin; every table here opens with a move, so this start is never compared.
    QPointF current;
    auto add = [&](QPainterPath::ElementType type, QPointF p) { elements.append({p.x(), p.y(), type}); };
    for (const Step& step : steps) {
        if (step.kind == Step::move) {
            add(QPainterPath::MoveToElement, step.end);
        } else if (step.kind == Step::line) {
            // Skipping here leaves `current` unchanged, which is correct because the end equals it
            // anyway. This is how a zero rectangle's table collapses to moves and curves at the
            // origin.
            if (step.end == current)
                continue;
            add(QPainterPath::LineToElement, step.end);
        } else {
            if (step.end == current && step.control == current)
                continue;
            // Degree elevation. For the notch island (0, 0, 196, 32) with t = 11, the path is at
            // (196, 0) and the ear's control is (185, 0), so this control is (196 − 22/3, 0) ≈
            // (188.67, 0). The next control is (185, 11 − 22/3) ≈ (185, 3.67).
            add(QPainterPath::CurveToElement, current + (step.control - current) * 2.0 / 3.0);
            add(QPainterPath::CurveToDataElement, step.end + (step.control - step.end) * 2.0 / 3.0);
            add(QPainterPath::CurveToDataElement, step.end);
        }
        current = step.end;
    }
    return elements;
}

// Goes clockwise on screen from the top-left corner. It runs across the top, then down the right
// ear to the body's side at maxX − t, and down to the bottom-right corner of radius b. It then
// crosses the bottom, rounds the bottom-left corner and goes up the left side. It ends back at the
// start through the left ear, with no close step.
QList<Step> islandSteps(const QRectF& r, double t, double b)
{
    const double minX = r.left(), maxX = r.right(), minY = r.top(), maxY = r.bottom();
    return {
        {Step::move, {minX, minY}},
        {Step::line, {maxX, minY}},
        {Step::quad, {maxX - t, minY + t}, {maxX - t, minY}},
        {Step::line, {maxX - t, maxY - b}},
        {Step::quad, {maxX - t - b, maxY}, {maxX - t, maxY}},
        {Step::line, {minX + t + b, maxY}},
        {Step::quad, {minX + t, maxY - b}, {minX + t, maxY}},
        {Step::line, {minX + t, minY + t}},
        {Step::quad, {minX, minY}, {minX + t, minY}},
    };
}

// Follows the island's border without its top edge. It starts at the top-left corner, goes down
// the left ear and side, along the bottom, and up the right side, ending with the right ear at the
// top-right corner.
QList<Step> sweepSteps(const QRectF& r, double t, double b)
{
    const double minX = r.left(), maxX = r.right(), minY = r.top(), maxY = r.bottom();
    return {
        {Step::move, {minX, minY}},
        {Step::quad, {minX + t, minY + t}, {minX + t, minY}},
        {Step::line, {minX + t, maxY - b}},
        {Step::quad, {minX + t + b, maxY}, {minX + t, maxY}},
        {Step::line, {maxX - t - b, maxY}},
        {Step::quad, {maxX - t, maxY - b}, {maxX - t, maxY}},
        {Step::line, {maxX - t, minY + t}},
        {Step::quad, {maxX, minY}, {maxX - t, minY}},
    };
}

void compareElements(const QPainterPath& path, const QList<QPainterPath::Element>& expected)
{
    // On a count mismatch, `QCOMPARE` returns from this helper, so the loop never indexes past
    // `expected`.
    QCOMPARE(path.elementCount(), expected.size());
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element actual = path.elementAt(i);
        QVERIFY2(actual.type == expected[i].type, qPrintable(QStringLiteral("element %1 type").arg(i)));
        // Uses an absolute tolerance of 1e-9 because the expected points come from the same
        // arithmetic on the same radii.
        QVERIFY2(std::abs(actual.x - expected[i].x) < 1e-9 && std::abs(actual.y - expected[i].y) < 1e-9,
                 qPrintable(QStringLiteral("element %1 at (%2, %3), expected (%4, %5)")
                                .arg(i).arg(actual.x).arg(actual.y).arg(expected[i].x).arg(expected[i].y)));
    }
}

// Returns the shortest distance from `p` to any segment between consecutive points. A polygon with
// fewer than two points yields 1e9.
double distanceToPolygon(QPointF p, const QPolygonF& polygon)
{
    double best = 1e9;
    for (qsizetype i = 1; i < polygon.size(); ++i) {
        const QPointF a = polygon[i - 1], b = polygon[i];
        const QPointF ab = b - a;
        const double length2 = QPointF::dotProduct(ab, ab);
        // The projection is clamped to the segment, so points beyond an end measure to that end. A
        // zero-length segment measures to its start.
        const double u = length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0) : 0.0;
        const QPointF d = p - (a + ab * u);
        best = std::min(best, std::hypot(d.x(), d.y()));
    }
    return best;
}

} // namespace

class IslandShapesTest : public QObject {
    Q_OBJECT
private slots:
    void outlinesFollowTheirStepTables_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("bottomRadius");
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("b");
        // `t` and `b` are the radii `IslandRadii::clamped` must return. The top radius shrinks to
        // half the shorter side (16 wide gives 8, 14 high gives 7). The bottom radius is held to
        // the height left under the ear (40 − 11 = 29) and to what the width leaves (16 − 2·8 =
        // 0).
        QTest::newRow("notch-sized island") << QRectF(0, 0, 196, 32) << 10.0 << 11.0 << 10.0;
        QTest::newRow("placed in the panel") << QRectF(342, 0, 196, 32) << 10.0 << 11.0 << 10.0;
        QTest::newRow("narrower than two ears") << QRectF(0, 0, 16, 32) << 10.0 << 8.0 << 0.0;
        QTest::newRow("lower than two ears") << QRectF(0, 0, 100, 14) << 10.0 << 7.0 << 7.0;
        QTest::newRow("lower than two ears, 28 wide") << QRectF(0, 0, 28, 14) << 10.0 << 7.0 << 7.0;
        QTest::newRow("bottom radius larger than the body") << QRectF(0, 0, 100, 40) << 60.0 << 11.0 << 29.0;
        QTest::newRow("expanded") << QRectF(200, 0, 480, 200) << 32.0 << 11.0 << 32.0;
        QTest::newRow("zero rectangle") << QRectF(0, 0, 0, 0) << 10.0 << 0.0 << 0.0;
    }
    void outlinesFollowTheirStepTables()
    {
        QFETCH(QRectF, rect);
        QFETCH(double, bottomRadius);
        QFETCH(double, t);
        QFETCH(double, b);
        // Uses the same top radius of 11 as the shapes below, so the step tables are built with
        // the radii the shapes themselves use.
        const IslandRadii radii = IslandRadii::clamped(rect, 11, bottomRadius);
        QCOMPARE(radii.top, t);
        QCOMPARE(radii.bottom, b);

        const QPainterPath island = IslandShape{11, bottomRadius}.path(rect);
        compareElements(island, expectedElements(islandSteps(rect, t, b)));
        QCOMPARE(island.fillRule(), Qt::WindingFill);

        const QPainterPath sweep = SweepPerimeterShape{11, bottomRadius}.path(rect);
        compareElements(sweep, expectedElements(sweepSteps(rect, t, b)));
    }

    void zeroRectangleHasAllItsPointsAtTheOrigin()
    {
        // A default `QRectF` is (0, 0, 0, 0); every element, whatever its type, must sit at the
        // origin.
        for (const QPainterPath& path : {IslandShape{11, 10}.path({}), SweepPerimeterShape{11, 10}.path({})}) {
            for (int i = 0; i < path.elementCount(); ++i)
                QCOMPARE(QPointF(path.elementAt(i)), QPointF(0, 0));
        }
    }

    void defaultTopRadiusIsEleven()
    {
        QCOMPARE(IslandShape{}.topRadius, 11.0);
        QCOMPARE(SweepPerimeterShape{}.topRadius, 11.0);
    }

    void sweepTracesTheIslandsBorderWithoutItsTop()
    {
        const QRectF rect(342, 0, 196, 32);
        // Flattened finely: the polygon must not stray from the curves by more than is checked.
        const QPolygonF outline = QTransform::fromScale(1.0 / 32, 1.0 / 32)
                                      .map(IslandShape{11, 10}.path(rect).toFillPolygon(QTransform::fromScale(32, 32)));
        const QPainterPath sweep = SweepPerimeterShape{11, 10}.path(rect);
        // The sweep's ends are the island's top corners, so its open side is the top edge.
        QCOMPARE(sweep.pointAtPercent(0), rect.topLeft());
        QCOMPARE(sweep.pointAtPercent(1), rect.topRight());
        // The sum of 0.01 steps drifts, so the last sample may land just under 1.0. The `p > 0.99`
        // escape below covers whichever final sample touches the top edge.
        for (double p = 0; p <= 1.0; p += 0.01) {
            const QPointF point = sweep.pointAtPercent(p);
            // The outline is flattened at 32× scale and mapped back, so its segments hug the
            // curves well within this 0.05 tolerance.
            QVERIFY2(distanceToPolygon(point, outline) < 0.05, qPrintable(QString::number(p)));
            QVERIFY(point.y() > rect.top() || p == 0 || p > 0.99); // never along the top edge
        }
    }

    void islandFillProbes_data()
    {
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<bool>("black");
        // The default notch island, centred in the 880-wide panel (x 342…538).
        QTest::newRow("inside the left ear") << QPoint(352, 1) << true;
        // The left ear spans x 342…353 and curves from (342, 0) down to (353, 11). Near the top it
        // covers almost its whole width, but (343, 3) already lies outside the curve.
        QTest::newRow("outside the ear's curve") << QPoint(343, 3) << false;
        QTest::newRow("body") << QPoint(440, 20) << true;
        QTest::newRow("below") << QPoint(440, 40) << false;
        // x 344 is left of the body's side at 342 + 11 = 353, below the ear's reach of y 11.
        QTest::newRow("beside the body, under the ear") << QPoint(344, 20) << false;
        // The bottom-left corner has radius 10 and runs from (353, 22) to (363, 32); this pixel
        // lies outside its curve.
        QTest::newRow("bottom-left corner cut") << QPoint(354, 31) << false;
    }
    void islandFillProbes()
    {
        QFETCH(QPoint, pixel);
        QFETCH(bool, black);
        QImage image(880, 100, QImage::Format_ARGB32_Premultiplied);
        // Starting transparent means alpha alone measures coverage. The 200 and 40 thresholds
        // leave room for antialiased edge pixels.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(IslandShape{11, 10}.path(QRectF(342, 0, 196, 32)), Qt::black);
        painter.end();
        const int alpha = qAlpha(image.pixel(pixel));
        if (black)
            QVERIFY2(alpha > 200, qPrintable(QString::number(alpha)));
        else
            QVERIFY2(alpha < 40, qPrintable(QString::number(alpha)));
    }

    void trimmingFollowsTheLength_data()
    {
        QTest::addColumn<QPainterPath>("path");
        const QRectF rect(0, 0, 196, 32);
        QTest::newRow("sweep path") << SweepPerimeterShape{11, 10}.path(rect);
        QTest::newRow("expanded sweep") << SweepPerimeterShape{11, 32}.path(QRectF(0, 0, 480, 200));
        QPainterPath line;
        line.moveTo(0, 0);
        line.lineTo(100, 0);
        QTest::newRow("line") << line;
        // Two subpaths of 50 each give 100 in all, so trimming must measure across the gap between
        // subpaths.
        QTest::newRow("two subpaths") << [] {
            QPainterPath path;
            path.moveTo(0, 0);
            path.lineTo(50, 0);
            path.moveTo(0, 10);
            path.lineTo(50, 10);
            return path;
        }();
    }
    void trimmingFollowsTheLength()
    {
        QFETCH(QPainterPath, path);
        const double full = pathLength(trimPath(path, 0, 1));
        // A full trim must keep the length to within 1e-6.
        QVERIFY(std::abs(full - pathLength(path)) < 1e-6);
        // Half-length checks allow 0.1% of the length for curve flattening.
        QVERIFY(std::abs(pathLength(trimPath(path, 0, 0.5)) - full / 2) < full * 1e-3);
        QVERIFY(std::abs(pathLength(trimPath(path, 0.25, 0.75)) - full / 2) < full * 1e-3);
        // An empty or reversed range yields an empty path.
        QVERIFY(trimPath(path, 0, 0).isEmpty());
        QVERIFY(trimPath(path, 0.6, 0.4).isEmpty());
        // Fractions outside 0…1 are clamped, giving exactly the full length.
        QCOMPARE(pathLength(trimPath(path, -1, 2)), full);
        // A NaN end yields an empty path.
        QVERIFY(trimPath(path, 0, std::numeric_limits<double>::quiet_NaN()).isEmpty());
    }

    void trimmedSweepGrowsFromTheTopLeft()
    {
        const QPainterPath sweep = SweepPerimeterShape{11, 10}.path(QRectF(0, 0, 196, 32));
        const QPainterPath half = trimPath(sweep, 0, 0.5);
        // The sweep begins at the top-left corner, so the trimmed half must start there too.
        QCOMPARE(QPointF(half.elementAt(0)), QPointF(0, 0));
        const QPointF end = half.elementAt(half.elementCount() - 1);
        // Half way along a symmetric outline is the middle of the bottom edge.
        QVERIFY2(std::abs(end.x() - 98) < 0.05 && std::abs(end.y() - 32) < 0.05,
                 qPrintable(QStringLiteral("%1, %2").arg(end.x()).arg(end.y())));
        // The sweep's length: two ears, two sides, two corners and the bottom.
        QVERIFY(pathLength(sweep) > 2 * 11 + 2 * 11 + 174 - 1);
    }

    void continuousCornersAreLimitedToHalfTheShortSide_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("extent"); // how far each corner reaches along its edges
        // The extent is the radius times this factor while it fits (16 gives about 24.46). Past
        // that, it is capped at half the shorter side: 62 / 2 = 31, whatever the radius.
        QTest::newRow("card") << QRectF(0, 0, 120, 80) << 16.0 << 16 * 1.52866483;
        QTest::newRow("glow wider than its radius allows") << QRectF(0, 0, 236, 62) << 60.0 << 31.0;
        QTest::newRow("square") << QRectF(10, 10, 62, 62) << 60.0 << 31.0;
        QTest::newRow("tile") << QRectF(0, 0, 27, 27) << 7.0 << 7 * 1.52866483;
    }
    void continuousCornersAreLimitedToHalfTheShortSide()
    {
        QFETCH(QRectF, rect);
        QFETCH(double, radius);
        QFETCH(double, extent);
        const QPainterPath path = continuousRoundedRect(rect, radius);
        const QRectF bounds = path.boundingRect();
        QVERIFY(std::abs(bounds.left() - rect.left()) < 1e-9 && std::abs(bounds.right() - rect.right()) < 1e-9);
        QVERIFY(std::abs(bounds.top() - rect.top()) < 1e-9 && std::abs(bounds.bottom() - rect.bottom()) < 1e-9);
        // The path's first element is where the top-left corner meets the top edge.
        QCOMPARE(QPointF(path.elementAt(0)), QPointF(rect.left() + extent, rect.top()));
        // The top-right corner ends `extent` down the right edge.
        bool reachesDown = false;
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPointF p = path.elementAt(i);
            // Scans all elements, since which index holds that point depends on the curve count.
            reachesDown |= std::abs(p.x() - rect.right()) < 1e-9 && std::abs(p.y() - (rect.top() + extent)) < 1e-9;
        }
        QVERIFY(reachesDown);
        QVERIFY(path.contains(rect.center()));
        // Half a pixel in from the top-left corner lies outside the rounded corner.
        QVERIFY(!path.contains(rect.topLeft() + QPointF(0.5, 0.5)));
    }

    void continuousCornerPassesItsPublishedPoints()
    {
        const double r = 10;
        const QPainterPath path = continuousRoundedRect(QRectF(0, 0, 200, 100), r);
        // Top-right corner, measured from (200, 0): along the top edge then down the right one.
        auto corner = [&](double along, double across) { return QPointF(200 - along * r, across * r); };
        // Elements 4 and 7 mirror each other across the corner's diagonal, which checks that the
        // corner is symmetric. The indices rely on the fixed element order, starting with element
        // 0 on the top edge.
        QCOMPARE(QPointF(path.elementAt(4)), corner(0.63149399, 0.07491100));
        QCOMPARE(QPointF(path.elementAt(7)), corner(0.07491100, 0.63149399));
        QCOMPARE(QPointF(path.elementAt(2)), corner(1.08849323, 0));
        QCOMPARE(QPointF(path.elementAt(5)), corner(0.37282392, 0.16905899));
    }

    void degenerateRoundedShapes()
    {
        // Zero or negative width yields an empty path.
        QVERIFY(continuousRoundedRect(QRectF(0, 0, 0, 10), 5).isEmpty());
        QVERIFY(continuousRoundedRect(QRectF(0, 0, -5, 10), 5).isEmpty());
        // A zero radius gives a plain rectangle whose corner point is filled.
        const QPainterPath square = continuousRoundedRect(QRectF(0, 0, 10, 10), 0);
        QCOMPARE(square.boundingRect(), QRectF(0, 0, 10, 10));
        QVERIFY(square.contains(QPointF(0.1, 0.1)));
        // A NaN radius still fills the corner, so it draws without rounding.
        QVERIFY(continuousRoundedRect(QRectF(0, 0, 10, 10), std::numeric_limits<double>::quiet_NaN())
                    .contains(QPointF(0.1, 0.1)));
        // An infinite width yields an empty path.
        QVERIFY(capsule(QRectF(0, 0, std::numeric_limits<double>::infinity(), 6)).isEmpty());
    }

    void capsuleRoundsItsShortEnds()
    {
        // A 6 high bar has ends of radius 3.
        const QPainterPath bar = capsule(QRectF(0, 0, 200, 6));
        QCOMPARE(bar.boundingRect(), QRectF(0, 0, 200, 6));
        QVERIFY(bar.contains(QPointF(3, 3)));
        // (0.3, 0.3) falls outside the round end, but at the same height in the middle, (100, 0.3)
        // is inside the straight edge.
        QVERIFY(!bar.contains(QPointF(0.3, 0.3)));
        QVERIFY(bar.contains(QPointF(100, 0.3)));
    }

    void gradientsSpaceTheirStopsEvenly()
    {
        const QList<QColor> colors{Qt::red, Qt::green, Qt::blue};
        const QLinearGradient across = leadingToTrailingGradient(QRectF(10, 20, 100, 40), colors);
        // Runs along the vertical centre, 20 + 40 / 2 = 40, from the left edge at 10 to the right
        // edge at 110. Three colours give stops at 0, 0.5 and 1.
        QCOMPARE(across.start(), QPointF(10, 40));
        QCOMPARE(across.finalStop(), QPointF(110, 40));
        QCOMPARE(across.stops().size(), 3);
        QCOMPARE(across.stops()[1].first, 0.5);
        QCOMPARE(across.stops()[2].second, QColor(Qt::blue));

        const QLinearGradient diagonal = topLeadingToBottomTrailingGradient(QRectF(0, 0, 10, 20), colors);
        QCOMPARE(diagonal.start(), QPointF(0, 0));
        QCOMPARE(diagonal.finalStop(), QPointF(10, 20));

        const QLinearGradient single = evenlySpacedGradient({0, 0}, {1, 0}, {Qt::white});
        // A single colour is repeated to fill both ends.
        QCOMPARE(single.stops().size(), 2);
        QCOMPARE(single.stops()[0].second, single.stops()[1].second);
        const QLinearGradient none = evenlySpacedGradient({0, 0}, {1, 0}, {});
        // An empty list gives a transparent first stop.
        QCOMPARE(none.stops()[0].second.alpha(), 0);
    }

    void paddedContentIsCentredAndOverflowsEvenly_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QRectF>("expected");
        // A HUD's row: 288 × 70 with insets 40/26/18/26 leaves 236 × 12 centred at (144, 46).
        QTest::newRow("fits") << QSizeF(100, 10) << QRectF(94, 41, 100, 10);
        // The padded area spans x 26…262 and y 40…52. A 100 × 10 box centred at (144, 46) starts
        // at (94, 41). At 22 high it starts at 46 − 11 = 35, and at 300 wide at 144 − 150 = −6.
        QTest::newRow("too high: overflows above and below alike") << QSizeF(236, 22) << QRectF(26, 35, 236, 22);
        QTest::newRow("too wide") << QSizeF(300, 12) << QRectF(-6, 40, 300, 12);
    }
    void paddedContentIsCentredAndOverflowsEvenly()
    {
        QFETCH(QSizeF, size);
        QFETCH(QRectF, expected);
        QCOMPARE(centerInPadded(QRectF(0, 0, 288, 70), Insets{40, 26, 18, 26}, size), expected);
    }

    void perspectiveMatchesQtsFixedDistance_data()
    {
        QTest::addColumn<double>("degrees");
        QTest::newRow("0") << 0.0;
        QTest::newRow("30") << 30.0;
        QTest::newRow("-75") << -75.0;
        QTest::newRow("200") << 200.0;
    }
    void perspectiveMatchesQtsFixedDistance()
    {
        QFETCH(double, degrees);
        const QPointF centre(17, 20);
        // A distance of 1024 is the one the test name ties to Qt's own Y rotation.
        const QTransform ours = perspectiveRotateY(degrees, centre, 1024);
        // With `QTransform`'s row-vector order, points move so the centre is at the origin, turn
        // about Y, then move back.
        QTransform qts = QTransform::fromTranslate(-centre.x(), -centre.y());
        qts *= QTransform().rotate(degrees, Qt::YAxis);
        qts *= QTransform::fromTranslate(centre.x(), centre.y());
        // (0, 0) and (34, 40) sit opposite each other about the centre (17, 20); (30, 5) is off
        // the diagonal.
        for (const QPointF p : {QPointF(0, 0), QPointF(34, 40), QPointF(30, 5)}) {
            const QPointF a = ours.map(p), b = qts.map(p);
            QVERIFY2(std::hypot(a.x() - b.x(), a.y() - b.y()) < 1e-6, qPrintable(QString::number(degrees)));
        }
    }

    void perspectiveForeshortensMoreWhenCloser()
    {
        const QPointF centre(0, 0);
        // Turned a quarter, a point on the axis stays; others collapse onto it.
        QCOMPARE(perspectiveRotateY(90, centre, 50).map(QPointF(0, 10)), QPointF(0, 10));
        QVERIFY(std::abs(perspectiveRotateY(90, centre, 50).map(QPointF(10, 0)).x()) < 1e-9);
        // The edge turned towards the viewer grows, more so from nearby.
        const double near = perspectiveRotateY(30, centre, 40).map(QPointF(10, 10)).y();
        const double far = perspectiveRotateY(30, centre, 4000).map(QPointF(10, 10)).y();
        QVERIFY(near > far && far > 10);
        // A distance of 0 turns the perspective off, leaving y unscaled.
        QCOMPARE(perspectiveRotateY(30, centre, 0).map(QPointF(10, 10)).y(), 10.0); // no distance: flat
    }
};

QTEST_MAIN(IslandShapesTest)
#include "tst_islandshapes.moc"
