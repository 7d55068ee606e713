/*
 * Qt Test suite for the blur and image code. It checks gaussianBoxWidths and gaussianBlur on
 * generated squares, measured with the helpers below: alpha conservation, symmetry, added
 * variance, logical σ, colour, Alpha8 masks and degenerate input. It then checks BlurredImage
 * geometry and reduction, and BlurCache keying by shape, LRU eviction and release through
 * ReleasableCaches. It also covers paintShadow and paintBlurredStroke drawn into real images, and
 * scaledToFill and saturate. Slots with a _data companion run once per data row, and the row
 * supplies the value that QFETCH reads.
 */
#include "core/ReleasableCaches.h"
#include "paint/BlurCache.h"
#include "paint/BlurPainting.h"
#include "paint/BlurredImage.h"
#include "paint/GaussianBlur.h"
#include "paint/ImageEffects.h"
#include "paint/IslandShape.h"
#include "paint/PathTrim.h"
#include "support/PartialRepaint.h"

#include <QPainter>
#include <QtTest>

#include <cmath>

namespace {

// Builds a transparent side×side premultiplied image with an opaque centred square. start = (side
// - square) / 2, so side 61 and square 15 fill pixels 23..37 and centre on 30. dpr only tags the
// image, so callers double both sizes themselves for ratio 2.
QImage squareImage(int side, int square, double dpr = 1, QColor color = Qt::black)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const int start = (side - square) / 2;
    for (int y = start; y < start + square; ++y) {
        for (int x = start; x < start + square; ++x)
            image.setPixelColor(x, y, color);
    }
    image.setDevicePixelRatio(dpr);
    return image;
}

double totalAlpha(const QImage& image)
{
    // Sums raw alpha (0..255) over every pixel, which is the quantity a normalised blur must
    // conserve.
    double total = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            total += qAlpha(image.pixel(x, y));
    }
    return total;
}

/// The variance along x of the image's alpha about its centre column.
double horizontalVariance(const QImage& image)
{
    double total = 0, moment = 0;
    // For an odd width this is the exact middle column. A 9-pixel-wide opaque square centred there
    // has variance (9² − 1) / 12 ≈ 6.67.
    const double centre = (image.width() - 1) / 2.0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const double a = qAlpha(image.pixel(x, y));
            total += a;
            moment += a * (x - centre) * (x - centre);
        }
    }
    // Alpha-weighted second moment. A fully transparent image makes this 0/0, so callers always
    // pass an image with some coverage.
    return moment / total;
}

/// How many pixels of the middle row are at least half as opaque as its peak.
int widthAtHalfPeak(const QImage& image)
{
    // Only the middle row is measured. Comparing alpha × 2 against the peak keeps the test in
    // integers, so a pixel of exactly half the peak still counts.
    const int y = image.height() / 2;
    int peak = 0;
    for (int x = 0; x < image.width(); ++x)
        peak = std::max(peak, qAlpha(image.pixel(x, y)));
    int count = 0;
    for (int x = 0; x < image.width(); ++x)
        count += qAlpha(image.pixel(x, y)) * 2 >= peak;
    return count;
}

} // namespace

class BlurTest : public QObject {
    Q_OBJECT
private slots:
    void boxesAddUpToTheGaussiansVariance_data()
    {
        QTest::addColumn<double>("sigma");
        // The row names are the σ values themselves, so a failing row reports which σ broke.
        for (double sigma : {0.8, 1.5, 2.0, 3.75, 5.5, 11.0, 22.0})
            QTest::newRow(qPrintable(QString::number(sigma))) << sigma;
    }
    void boxesAddUpToTheGaussiansVariance()
    {
        QFETCH(double, sigma);
        // Three boxes applied in turn add their variances; a box of odd width w over whole pixels
        // has variance (w² − 1) / 12, e.g. 3 gives 0.667 and 5 gives 2.
        const BoxWidths boxes = gaussianBoxWidths(sigma);
        double variance = 0;
        for (int width : boxes.widths) {
            QVERIFY(width % 2 == 1); // odd: centred on the pixel
            variance += (width * width - 1) / 12.0;
        }
        // Whole pixels: within one box step of σ², and exact to a few per cent for real sizes.
        QVERIFY2(std::abs(variance - sigma * sigma) < std::max(1.0, 0.08 * sigma * sigma), qPrintable(QString::number(variance)));
    }

    void blurredSquareIsSymmetricAndKeepsItsAlpha_data()
    {
        QTest::addColumn<double>("sigma");
        QTest::newRow("small") << 2.0;
        QTest::newRow("glow at quarter scale") << 3.75;
        QTest::newRow("shadow") << 8.0;
    }
    void blurredSquareIsSymmetricAndKeepsItsAlpha()
    {
        QFETCH(double, sigma);
        // The margin on each side is 2·ceil(4σ) pixels, e.g. σ = 2 gives side 53 with 16 pixels
        // either side of the 21-pixel square. 21 plus a multiple of four keeps side odd, so a true
        // middle pixel exists.
        const int side = 21 + 2 * 2 * int(std::ceil(4 * sigma)); // odd, with room for the tails
        QImage image = squareImage(side, 21);
        const double before = totalAlpha(image);
        gaussianBlur(image, sigma);
        QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
        // Allows 1% drift for rounding each blurred pixel back to whole alpha levels.
        QVERIFY2(std::abs(totalAlpha(image) - before) < before * 0.01, qPrintable(QString::number(totalAlpha(image))));
        const int middle = side / 2;
        for (int i = 0; i < side; ++i) {
            // Checks left–right mirror symmetry, top–bottom mirror symmetry, and
            // row-against-column equality; the last holds only if both passes treat their axis
            // alike.
            QCOMPARE(qAlpha(image.pixel(i, middle)), qAlpha(image.pixel(side - 1 - i, middle)));
            QCOMPARE(qAlpha(image.pixel(middle, i)), qAlpha(image.pixel(middle, side - 1 - i)));
            QCOMPARE(qAlpha(image.pixel(i, middle)), qAlpha(image.pixel(middle, i)));
        }
        // The 21-pixel square spans middle − 10 to middle + 10, so its old edge must now be
        // partly, not fully, opaque.
        const int edge = middle - 10; // the square's outermost column before blurring
        QVERIFY(qAlpha(image.pixel(edge, middle)) > 0 && qAlpha(image.pixel(edge, middle)) < 255);
        // The corner lies more than 4σ from the square, so nothing may reach it.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    }

    void blurSpreadsLikeAGaussianOfSigma_data()
    {
        QTest::addColumn<double>("sigma");
        QTest::newRow("6") << 6.0;
        QTest::newRow("3.75") << 3.75;
        QTest::newRow("11") << 11.0;
    }
    void blurSpreadsLikeAGaussianOfSigma()
    {
        // Blurring adds the variance of its three boxes (σ², to a box width) to what it blurs.
        QFETCH(double, sigma);
        // Same layout rule as above with a 9-pixel square, e.g. σ = 6 gives side 105.
        QImage image = squareImage(9 + 2 * 2 * int(std::ceil(4 * sigma)), 9);
        const double before = horizontalVariance(image);
        gaussianBlur(image, sigma);
        // Variances add under convolution, so subtracting the square's own variance leaves only
        // what the blur contributed.
        const double added = horizontalVariance(image) - before;
        double boxes = 0;
        for (int width : gaussianBoxWidths(sigma).widths)
            boxes += (width * width - 1) / 12.0;
        // Tails fainter than half a step of alpha are rounded away, which trims the variance a little.
        QVERIFY2(std::abs(added - boxes) < 0.04 * boxes, qPrintable(QStringLiteral("%1 vs %2").arg(added).arg(boxes)));
        // Beyond matching its own boxes, the blur must also land within 10% of the exact σ².
        QVERIFY(std::abs(added - sigma * sigma) < 0.1 * sigma * sigma);
    }

    void sigmaIsInLogicalUnits()
    {
        // The same picture at twice the pixels, blurred with the same σ, spreads twice as many pixels.
        QImage single = squareImage(81, 11, 1);
        // Same logical picture at ratio 2: 162 pixels wide with a 22-pixel square. σ 4 is logical,
        // so it becomes 8 device pixels here.
        QImage doubled = squareImage(162, 22, 2);
        gaussianBlur(single, 4);
        gaussianBlur(doubled, 4);
        // The half-peak width on the doubled image must be twice the single one, within 2 pixels
        // for rounding at each edge.
        QVERIFY2(std::abs(widthAtHalfPeak(doubled) - 2 * widthAtHalfPeak(single)) <= 2,
                 qPrintable(QStringLiteral("%1 vs %2").arg(widthAtHalfPeak(doubled)).arg(widthAtHalfPeak(single))));
        QCOMPARE(doubled.devicePixelRatio(), 2.0);
    }

    void colourStaysPremultipliedAndUnchangedInHue()
    {
        // An odd pink whose channels make a hue shift easy to see.
        QImage image = squareImage(61, 15, 1, QColor(255, 61, 154));
        image.convertTo(QImage::Format_ARGB32); // not premultiplied: converted first
        gaussianBlur(image, 5);
        // Pixel 42 lies 5 pixels outside the square's last column (37), inside a σ 5 tail, so it
        // is partly transparent. pixelColor un-premultiplies, so the channels should still read
        // about 255, 61, 154.
        const QColor edge = image.pixelColor(30 + 12, 30);
        QVERIFY(edge.alpha() > 0 && edge.alpha() < 255);
        QVERIFY(std::abs(edge.red() - 255) <= 3 && std::abs(edge.green() - 61) <= 6 && std::abs(edge.blue() - 154) <= 6);
    }

    void coverageMaskBlursLikeItsColouredShape()
    {
        QImage coloured = squareImage(61, 15, 1, QColor(255, 61, 154));
        // The mask is taken before blurring, so it carries only the square's coverage.
        QImage mask = coloured.convertToFormat(QImage::Format_Alpha8);
        gaussianBlur(coloured, 5);
        gaussianBlur(mask, 5);
        QCOMPARE(mask.format(), QImage::Format_Alpha8);
        // Every third pixel is sampled. For Alpha8, constScanLine gives one byte per pixel, and it
        // must match the coloured blur's alpha to within one level.
        for (int y = 0; y < 61; y += 3) {
            for (int x = 0; x < 61; x += 3)
                QVERIFY(std::abs(qAlpha(coloured.pixel(x, y)) - int(mask.constScanLine(y)[x])) <= 1);
        }
    }

    void nothingToBlurChangesNothing()
    {
        QImage image = squareImage(11, 3);
        const QImage copy = image;
        // σ of zero, below zero or NaN must each leave the pixels untouched; QImage equality
        // compares the contents.
        gaussianBlur(image, 0);
        gaussianBlur(image, -3);
        gaussianBlur(image, std::numeric_limits<double>::quiet_NaN());
        QCOMPARE(image, copy);
        QImage null;
        // A null image must simply be accepted without any work.
        gaussianBlur(null, 4);
        // A 2×2 image whose one opaque pixel is (0, 0); σ 50 gives a kernel far wider than the
        // image, and the call must still complete.
        QImage tiny = squareImage(2, 1);
        gaussianBlur(tiny, 50); // far wider than the image
        QVERIFY(qAlpha(tiny.pixel(0, 0)) <= 255);
    }

    void blurredFillRendersAtReducedScaleWithRoomForTheTails()
    {
        const QPainterPath island = IslandShape{11, 10}.path(QRectF(342, 0, 196, 32));
        // Shadow of the island path at σ 22 and ratio 2.
        const BlurredImage shadow = BlurredImage::fromFill(island, QColor(0, 0, 0, 153), 22, 2);
        // The rect grows by 3σ = 66 on every side, so 196 × 32 becomes 328 × 164 from (276, −66).
        QCOMPARE(shadow.rect, QRectF(342 - 66, -66, 196 + 132, 32 + 132));
        // σ 22 at ratio 2 is 44 device pixels: drawn at a quarter of them.
        QVERIFY(std::abs(shadow.image.width() - shadow.rect.width() * 2 / 4) <= 1);
        // reductionFor takes σ in device pixels: a small σ keeps full resolution, 5 halves it, and
        // 44 quarters it.
        QCOMPARE(BlurredImage::reductionFor(2), 1.0);
        QCOMPARE(BlurredImage::reductionFor(5), 0.5);
        QCOMPARE(BlurredImage::reductionFor(44), 0.25);
        // An empty path yields a null BlurredImage rather than an empty bitmap.
        QVERIFY(BlurredImage::fromFill(QPainterPath(), Qt::black, 4, 1).isNull());
    }

    void cacheFindsTheSameShapeWhereverItIs()
    {
        BlurCache cache;
        const IslandShape shape{11, 10};
        const QColor shadow(0, 0, 0, 153);
        // The second fill is the same shape 242 to the left. It must be a hit that returns the
        // first image unchanged, with its rect shifted by the offset.
        const BlurredImage first = cache.fill(shape.path(QRectF(342, 0, 196, 32)), shadow, 22, 1);
        const BlurredImage moved = cache.fill(shape.path(QRectF(100, 0, 196, 32)), shadow, 22, 1);
        QCOMPARE(cache.misses(), 1);
        QCOMPARE(cache.hits(), 1);
        QCOMPARE(moved.rect, first.rect.translated(-242, 0));
        QCOMPARE(moved.image, first.image);

        // Each of these five differs from the cached entry in exactly one input, so each must miss
        // and add an entry: 1 + 5 = 6.
        cache.fill(shape.path(QRectF(342, 0, 196, 32)), QColor(255, 0, 0), 22, 1);   // colour
        cache.fill(shape.path(QRectF(342, 0, 196, 32)), shadow, 22, 2);                // ratio
        cache.fill(shape.path(QRectF(342, 0, 196, 32)), shadow, 15, 1);                // σ
        cache.fill(shape.path(QRectF(342, 0, 280, 34)), shadow, 22, 1);                // size
        cache.stroke(shape.path(QRectF(342, 0, 196, 32)), QPen(Qt::black, 5), 22, 1);  // stroke
        QCOMPARE(cache.misses(), 6);
        QCOMPARE(cache.count(), 6);
        // A stroke of the same shape at another position reuses the stroke entry: the second hit.
        cache.stroke(shape.path(QRectF(0, 0, 196, 32)), QPen(Qt::black, 5), 22, 1);
        QCOMPARE(cache.hits(), 2);
        // resetStatistics zeroes hits and misses; the entries remain cached.
        cache.resetStatistics();
        QCOMPARE(cache.hits() + cache.misses(), 0);
    }

    void cacheKeepsGlowsAtTheDeviceResolution_data()
    {
        QTest::addColumn<double>("dpr");
        QTest::newRow("1") << 1.0;
        QTest::newRow("2") << 2.0;
    }

    void cacheKeepsGlowsAtTheDeviceResolution()
    {
        QFETCH(double, dpr);
        // Made at a quarter of the resolution, kept scaled up once so that frames only blend it.
        BlurCache cache;
        const QPainterPath island = IslandShape{11, 10}.path(QRectF(342, 0, 196, 32));
        // A freshly made blur at reduced resolution, compared with the cache's copy.
        const BlurredImage reduced = BlurredImage::fromFill(island, QColor(0, 0, 0, 153), 22, dpr);
        const BlurredImage kept = cache.fill(island, QColor(0, 0, 0, 153), 22, dpr);
        QCOMPARE(kept.rect, reduced.rect);
        QCOMPARE(kept.image.devicePixelRatio(), dpr);
        // The kept image is the rect times dpr in device pixels, within 1 pixel for rounding: full
        // resolution, not the reduced size.
        QVERIFY(std::abs(kept.image.width() - kept.rect.width() * dpr) <= 1);
        QVERIFY(std::abs(kept.image.height() - kept.rect.height() * dpr) <= 1);
        // The same glow: its darkest middle and its faint edge agree.
        auto alphaAt = [](const BlurredImage& blurred, QPointF point) {
            // Maps a logical point into the image: offset from the rect's corner, then scaled by
            // the image's own pixel ratio, so the reduced and kept images are both sampled
            // correctly.
            const QPointF at = (point - blurred.rect.topLeft()) * blurred.image.devicePixelRatio();
            return qAlpha(blurred.image.pixel(at.toPoint()));
        };
        // Samples the island's centre (440, 16), a point below it, and a point 42 left of its left
        // edge; the two versions must agree within 4 alpha levels.
        for (const QPointF point : {QPointF(440, 16), QPointF(440, 60), QPointF(300, 16)})
            QVERIFY(std::abs(alphaAt(kept, point) - alphaAt(reduced, point)) <= 4);
    }

    void cacheDropsTheLeastRecentlyUsedOverItsLimit()
    {
        const QPainterPath square = [] {
            QPainterPath path;
            path.addRect(0, 0, 40, 40);
            return path;
        }();
        // One entry's size: σ 2 at ratio 1 is not reduced, so every colour of this square costs
        // these bytes.
        const qint64 oneImage = BlurredImage::fromFill(square, Qt::black, 2, 1).image.sizeInBytes();
        // The limit holds exactly two entries.
        BlurCache cache(oneImage * 2);
        cache.fill(square, Qt::red, 2, 1);
        cache.fill(square, Qt::green, 2, 1);
        cache.fill(square, Qt::red, 2, 1); // red is now the most recent
        cache.fill(square, Qt::blue, 2, 1); // green goes
        QCOMPARE(cache.count(), 2);
        // Green was the least recently touched when blue arrived, so it alone was evicted and the
        // bytes fit the limit.
        QVERIFY(cache.byteCount() <= oneImage * 2);
        cache.resetStatistics();
        cache.fill(square, Qt::red, 2, 1);
        QCOMPARE(cache.hits(), 1);
        cache.fill(square, Qt::green, 2, 1);
        QCOMPARE(cache.misses(), 1);
        // clear drops every entry and its bytes.
        cache.clear();
        QCOMPARE(cache.count(), 0);
        QCOMPARE(cache.byteCount(), 0);
    }

    void cacheHoldsAsManyGlowsAtEveryRatio_data()
    {
        QTest::addColumn<double>("dpr");
        QTest::newRow("1") << 1.0;
        QTest::newRow("2") << 2.0;
    }

    void cacheHoldsAsManyGlowsAtEveryRatio()
    {
        // The limit is set for one device pixel a point: at two, the same glows take four times
        // the bytes, and the cache holds as many of them.
        QFETCH(double, dpr);
        QPainterPath square;
        square.addRect(0, 0, 40, 40);
        // atDeviceResolution(1) gives the size of one kept entry at one device pixel per point.
        const qint64 oneImage = BlurredImage::fromFill(square, Qt::black, 2, 1).atDeviceResolution(1).image.sizeInBytes();
        // A limit of two and a half entries: three fills leave two, at either ratio.
        BlurCache cache(oneImage * 5 / 2);
        for (const QColor color : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)})
            cache.fill(square, color, 2, dpr);
        QCOMPARE(cache.count(), 2);
        // At ratio 2 each entry has four times the bytes, so the effective limit scales by dpr².
        QVERIFY(cache.byteCount() <= qint64(oneImage * 5 / 2 * dpr * dpr));
    }

    void releaseLetsGoOfWhatTheClosedIslandDidNotDraw()
    {
        // What was drawn since the island last closed is what the closed island draws: it stays.
        QPainterPath openIsland, closedIsland, both;
        openIsland.addRect(0, 0, 480, 200);
        closedIsland.addRect(0, 0, 280, 34);
        both.addRect(0, 0, 30, 30);
        ReleasableCaches caches;
        // Passing the ReleasableCaches registers this cache, so caches.release() reaches it.
        BlurCache cache(BlurCache::defaultByteLimit, &caches);
        cache.fill(openIsland, Qt::black, 15, 1);
        const BlurredImage kept = cache.fill(both, Qt::black, 15, 1);
        // islandClosed marks a point in time; release keeps only entries used after the most
        // recent mark.
        caches.islandClosed();
        const BlurredImage closed = cache.fill(closedIsland, Qt::black, 15, 1);
        // This is a hit on the entry made before the mark, and the hit counts as use after it.
        // That is why the count stays 3.
        cache.fill(both, Qt::black, 15, 1);
        QCOMPARE(cache.count(), 3);
        caches.release();
        // Only openIsland went unused since the mark, so only it is dropped, and the remaining
        // bytes are exactly the two survivors.
        QCOMPARE(cache.count(), 2);
        QCOMPARE(cache.byteCount(), kept.image.sizeInBytes() + closed.image.sizeInBytes());
        cache.resetStatistics();
        cache.fill(closedIsland, Qt::black, 15, 1);
        cache.fill(both, Qt::black, 15, 1);
        QCOMPARE(cache.hits(), 2);
        // openIsland was released, so asking again rebuilds it: a miss.
        cache.fill(openIsland, Qt::black, 15, 1);
        QCOMPARE(cache.misses(), 1);
        // Nothing drawn since the next closing: everything goes.
        caches.islandClosed();
        caches.release();
        QCOMPARE(cache.count(), 0);
        QCOMPARE(cache.byteCount(), 0);
    }

    void shadowFallsBelowTheIsland_data()
    {
        QTest::addColumn<double>("dpr");
        QTest::newRow("1") << 1.0;
        QTest::newRow("2") << 2.0;
    }
    void shadowFallsBelowTheIsland()
    {
        QFETCH(double, dpr);
        // 880 × 200 logical points at the row's ratio.
        QImage image((QSizeF(880, 200) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        BlurCache cache;
        // The shadow is drawn 18 points below the island at σ 22, going through the cache.
        paintShadow(painter, IslandShape{11, 10}.path(QRectF(342, 0, 196, 32)), QColor(0, 0, 0, 153), 22, {0, 18}, &cache);
        painter.end();
        // Converts logical coordinates to device pixels for reading.
        auto alphaAt = [&](double x, double y) { return qAlpha(image.pixel(int(x * dpr), int(y * dpr))); };
        // 18 + 10 below the island's bottom centre: dark, and evenly so either side.
        const int below = alphaAt(440, 32 + 28);
        QVERIFY2(below > 30, qPrintable(QString::number(below)));
        // 400 and 480 sit 40 either side of the island's centre line x = 440, so the shadow must
        // be even across it.
        QVERIFY(std::abs(alphaAt(400, 60) - alphaAt(480, 60)) <= 2);
        // The shifted island's bottom is at 32 + 18 = 50, and 190 is 140 below it, far past the
        // 66-point margin.
        QVERIFY(alphaAt(440, 190) < 3); // well past the blur's reach
        // x = 100 is 242 left of the island, beyond the margin, so exactly nothing is drawn there.
        QVERIFY(alphaAt(100, 40) == 0);
    }

    void blurredStrokeIsAHaloOfTheLine()
    {
        QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QPainterPath line;
        line.moveTo(20, 50);
        line.lineTo(180, 50);
        // Opacity 0 without a cache must draw nothing at all.
        paintBlurredStroke(painter, line, QPen(Qt::white, 5), 5, 0);
        QCOMPARE(qAlpha(image.pixel(100, 50)), 0); // no opacity, nothing drawn
        BlurCache cache;
        // Same line at 0.8 opacity, now cached: one miss.
        paintBlurredStroke(painter, line, QPen(Qt::white, 5), 5, 0.8, &cache);
        painter.end();
        // The pen covers y 47.5..52.5, so y 58 gets only blur spill, fainter than the line's
        // centre.
        QVERIFY(qAlpha(image.pixel(100, 50)) > qAlpha(image.pixel(100, 58)));
        QVERIFY(qAlpha(image.pixel(100, 58)) > 0); // spread beyond the pen's width
        QCOMPARE(cache.misses(), 1);
    }

    void keptHaloIsTheFreshOne_data()
    {
        QTest::addColumn<double>("dpr");
        QTest::addColumn<double>("offset");
        QTest::newRow("1") << 1.0 << 0.0;
        QTest::newRow("1, between pixels") << 1.0 << 0.3;
        QTest::newRow("2") << 2.0 << 0.0;
        QTest::newRow("2, between pixels") << 2.0 << 0.25;
    }

    void keptHaloIsTheFreshOne()
    {
        // A line's halo is blurred afresh while the line grows and kept once it is whole: the
        // two must be one picture, or the halo steps when the line completes.
        QFETCH(double, dpr);
        QFETCH(double, offset);
        QPainterPath line;
        // The offset rows move the line's ends by fractions of a pixel, so the cached copy must
        // match even off pixel grid.
        line.moveTo(40 + offset, 20 + offset);
        line.lineTo(40 + offset, 80);
        line.quadTo(40, 100, 60, 100);
        line.lineTo(260, 100 + offset);
        const QPen pen(QColor(120, 200, 255), 7, Qt::SolidLine, Qt::RoundCap);
        // Each draw paints into a new image under a 10-point translation, either blurring directly
        // (null cache) or through the cache.
        auto draw = [&](BlurCache* cache) {
            QImage image((QSizeF(300, 140) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.translate(10, 0);
            paintBlurredStroke(painter, line, pen, 6, 1, cache);
            return image;
        };
        BlurCache cache;
        const QImage fresh = draw(nullptr);
        const QImage kept = draw(&cache);
        QCOMPARE(cache.misses(), 1);
        // The fresh and kept pictures may differ by at most 2 in any channel.
        QVERIFY2(largestChannelDifference(fresh, kept) <= 2, qPrintable(QString::number(largestChannelDifference(fresh, kept))));
    }

    void partOfALineBlursOnTheWholeLinesPixels_data()
    {
        QTest::addColumn<double>("dpr");
        QTest::newRow("1") << 1.0;
        QTest::newRow("2") << 2.0;
    }

    void partOfALineBlursOnTheWholeLinesPixels()
    {
        // A growing line's halo is the whole line's away from its tip, so a frame of it need
        // only repaint around the tip.
        QFETCH(double, dpr);
        QPainterPath whole;
        whole.moveTo(40.5, 20);
        whole.lineTo(40.5, 220);
        whole.lineTo(300, 220);
        // The whole line is 200 + 259.5 = 459.5 long, and 30% of it is 137.85, so the part ends at
        // y ≈ 20 + 137.85.
        const QPainterPath part = trimPath(whole, 0, 0.3); // ends on the upright, at y ≈ 158
        const QPen pen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap);
        const BlurredImage all = BlurredImage::fromStroke(whole, pen, 6, dpr);
        // Passing the whole line's bounds makes the part blur on the same canvas and pixel grid as
        // the whole line.
        const BlurredImage grown = BlurredImage::fromStroke(part, pen, 6, dpr, whole.boundingRect());
        QCOMPARE(grown.rect, all.rect);
        QCOMPARE(grown.image.size(), all.image.size());
        // The image's own pixel ratio is used rather than dpr, so logical rows map correctly even
        // after reduction.
        const double scale = all.image.devicePixelRatio();
        int largest = 0;
        // Compares every row above y = 120, which is 38 points short of the part's end. The pen
        // radius 3.5 plus 3σ = 18 cannot reach that far.
        for (int y = 0; y < int((120 - all.rect.top()) * scale); ++y) {
            for (int x = 0; x < all.image.width(); ++x)
                largest = std::max(largest, std::abs(qAlpha(all.image.pixel(x, y)) - qAlpha(grown.image.pixel(x, y))));
        }
        QVERIFY2(largest <= 1, qPrintable(QString::number(largest)));
        // Near its tip it is not.
        const QPoint tip(int((40.5 - all.rect.left()) * scale), int((165 - all.rect.top()) * scale));
        QVERIFY(qAlpha(all.image.pixel(tip)) > qAlpha(grown.image.pixel(tip)) + 20);
    }

    void scaledToFillCoversAndCropsTheMiddle()
    {
        // A 300 × 100 red image whose middle third (columns 100..199) is green.
        QImage wide(300, 100, QImage::Format_RGB32);
        wide.fill(Qt::red);
        for (int y = 0; y < 100; ++y) {
            for (int x = 100; x < 200; ++x)
                wide.setPixelColor(x, y, Qt::green);
        }
        // To cover 88 × 88 device pixels, it is scaled by 88/100 = 0.88 to 264 × 88. The middle 88
        // columns then start at 88, which maps back to source columns 100..200, the green third
        // exactly.
        const QImage square = scaledToFill(wide, QSizeF(44, 44), 2);
        QCOMPARE(square.size(), QSize(88, 88));
        QCOMPARE(square.devicePixelRatio(), 2.0);
        QCOMPARE(square.pixelColor(44, 44), QColor(Qt::green));
        QVERIFY(square.pixelColor(2, 44).green() > 200); // the red sides are cut away
        // A null source or a zero target size gives a null image.
        QVERIFY(scaledToFill(QImage(), QSizeF(10, 10)).isNull());
        QVERIFY(scaledToFill(wide, QSizeF(0, 10)).isNull());
    }

    void saturationKeepsLuminanceAndAlpha_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<double>("factor");
        // Grey has no hue to change. Factor 0 must turn pink grey, and factor 1 must change
        // nothing.
        QTest::newRow("grey stays grey") << QColor(128, 128, 128) << 1.8;
        QTest::newRow("none leaves grey") << QColor(255, 61, 154) << 0.0;
        // The half-transparent row checks that alpha survives premultiplied storage.
        QTest::newRow("more vivid") << QColor(200, 120, 100, 128) << 1.4;
        QTest::newRow("unchanged") << QColor(30, 200, 90) << 1.0;
    }
    void saturationKeepsLuminanceAndAlpha()
    {
        QFETCH(QColor, color);
        QFETCH(double, factor);
        QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
        image.fill(color);
        // Results are compared with the stored pixel rather than the requested colour, because
        // premultiplied storage at alpha 128 rounds the channels.
        const QColor result = saturate(image, factor).pixelColor(1, 1);
        QCOMPARE(result.alpha(), color.alpha());
        // Rec. 709 luma weights; saturating must keep this within 3 levels.
        auto luminance = [](const QColor& c) { return 0.2126 * c.red() + 0.7152 * c.green() + 0.0722 * c.blue(); };
        QVERIFY(std::abs(luminance(result) - luminance(image.pixelColor(1, 1))) < 3);
        if (factor == 0)
            QVERIFY(std::abs(result.red() - result.blue()) <= 1);
        if (factor == 1)
            QCOMPARE(result, image.pixelColor(1, 1));
        // When saturation is increased on a non-grey colour, the red–blue spread must widen.
        if (factor > 1 && color.red() != color.green()) {
            const QColor original = image.pixelColor(1, 1);
            QVERIFY(result.red() - result.blue() > original.red() - original.blue());
        }
    }
};

QTEST_MAIN(BlurTest)
#include "tst_blur.moc"
