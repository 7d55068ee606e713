// The copy and move zones: their geometry, their dashed border and how a lit zone draws.

#include "facets/DropZonesOverlay.h"
#include "model/IslandModel.h"
#include "support/IslandTestServices.h"

#include <QtTest>

#include <memory>

namespace {

struct ZonesHost {
    IslandModelFixture fx;
    std::unique_ptr<DropZonesOverlay> view = std::make_unique<DropZonesOverlay>(fx.views());

    ZonesHost() { view->resize(480, 172); }
    QImage picture() const
    {
        QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
    void settle() { fx.scheduler.advance(2.0); }
};

/// The leftmost column at row `y` with anything drawn.
int leftEdge(const QImage& image, int y, int from, int to)
{
    for (int x = from; x < to; ++x) {
        if (qAlpha(image.pixel(x, y)) > 0)
            return x;
    }
    return -1;
}

} // namespace

class DropZonesTest : public QObject {
    Q_OBJECT
private slots:
    void zonesShareTheWidthEqually()
    {
        const auto [copy, move] = DropZonesOverlay::zoneRects(480, 172);
        QCOMPARE(copy, QRectF(20, 36, 214, 116));
        QCOMPARE(move, QRectF(246, 36, 214, 116));
        QCOMPARE(move.left() - copy.right(), 12.0);
        // They meet at the middle.
        QCOMPARE((copy.right() + move.left()) / 2, 240.0);
        const auto [narrowCopy, narrowMove] = DropZonesOverlay::zoneRects(300, 300);
        QCOMPARE(narrowCopy.width(), (300 - 52) / 2.0);
        QCOMPARE(narrowMove.height(), 300 - 56.0);
    }

    void theBorderIsDashedInPoints()
    {
        const QPen pen = DropZonesOverlay::borderPen(Qt::green);
        QCOMPARE(pen.widthF(), 1.8);
        // In units of the pen's width: 5 points each.
        QCOMPARE(pen.dashPattern().size(), 2);
        QVERIFY(qFuzzyCompare(pen.dashPattern()[0] * 1.8, 5.0));
        QVERIFY(qFuzzyCompare(pen.dashPattern()[1] * 1.8, 5.0));
        QCOMPARE(pen.capStyle(), Qt::FlatCap);
        QCOMPARE(pen.joinStyle(), Qt::MiterJoin);
        QCOMPARE(pen.miterLimit(), 10.0);
        QCOMPARE(pen.dashOffset(), 0.0);
    }

    void theHoveredZoneLightsUpAndGrows()
    {
        ZonesHost host;
        QVERIFY(host.view->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(!host.view->acceptDrops());
        // Well inside each zone, clear of the dashes and of the symbol and label in the middle.
        const QPoint copyInside(40, 60);
        const QPoint moveInside(266, 60);
        QImage unlit = host.picture();
        QVERIFY2(std::abs(qAlpha(unlit.pixel(copyInside)) - 26) <= 3, qPrintable(QString::number(qAlpha(unlit.pixel(copyInside)))));
        QVERIFY(std::abs(qAlpha(unlit.pixel(moveInside)) - 26) <= 3);
        const int unlitEdge = leftEdge(unlit, 94, 0, 100);
        QVERIFY(std::abs(unlitEdge - 20) <= 1);

        host.view->setHovered(DropZone::copy);
        QCOMPARE(host.view->litProgress(DropZone::copy), 0.0); // the spring starts from where it was
        host.settle();
        QImage lit = host.picture();
        QVERIFY2(std::abs(qAlpha(lit.pixel(copyInside)) - 71) <= 3, qPrintable(QString::number(qAlpha(lit.pixel(copyInside)))));
        QVERIFY(std::abs(qAlpha(lit.pixel(moveInside)) - 26) <= 3);
        // 3 % larger about its centre: 214 × 0.015 ≈ 3.2 points further out on each side.
        const int litEdge = leftEdge(lit, 94, 0, 100);
        QVERIFY2(std::abs(litEdge - 17) <= 1, qPrintable(QString::number(litEdge)));
        // Its border solid in colour where the unlit one is faint: the brightest dash on its left side.
        auto brightestBorder = [](const QImage& image, int from, int to) {
            int best = 0;
            for (int y = 40; y < 150; ++y)
                for (int x = from; x < to; ++x)
                    best = std::max(best, qGreen(image.pixel(x, y)));
            return best;
        };
        QVERIFY2(brightestBorder(lit, litEdge, litEdge + 3) > 180, qPrintable(QString::number(brightestBorder(lit, litEdge, litEdge + 3))));
        QVERIFY(brightestBorder(unlit, unlitEdge, unlitEdge + 3) < 120);

        // Across the middle: Move lights, Copy goes out, each with its spring.
        host.view->setHovered(DropZone::move);
        host.fx.scheduler.advance(0.05);
        QVERIFY(host.view->litProgress(DropZone::copy) < 1 && host.view->litProgress(DropZone::copy) > 0);
        host.settle();
        QCOMPARE(host.view->litProgress(DropZone::copy), 0.0);
        QCOMPARE(host.view->litProgress(DropZone::move), 1.0);
        QCOMPARE(host.view->hovered(), std::optional(DropZone::move));
        host.view->setHovered(std::nullopt);
        host.settle();
        QCOMPARE(host.view->litProgress(DropZone::move), 0.0);
    }
};

QTEST_MAIN(DropZonesTest)
#include "tst_dropzones.moc"
