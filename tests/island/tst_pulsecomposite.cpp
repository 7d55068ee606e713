// The pulse's ring worked out from three samples of its layers, against the layers blended in
// turn by a painter.

#include "island/PulseComposite.h"
#include "support/PartialRepaint.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTest>

namespace {

const QColor sentinel(12, 34, 56);

/// A ring around a rounded island: several rectangles, as the aura's is.
QRegion ring()
{
    QPainterPath island;
    island.addRoundedRect(QRectF(40, 0, 160, 70), 24, 24);
    return QRegion(0, 0, 240, 110) - QRegion(island.toFillPolygon().toPolygon());
}

QImage glowImage(const QSize& size, const QColor& colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QRadialGradient gradient(QRectF(QPointF(), size).center(), size.width() / 2.0);
    gradient.setColorAt(0, colour);
    gradient.setColorAt(1, Qt::transparent);
    painter.fillRect(image.rect(), gradient);
    return image;
}

/// The aura's kind of stack: a still glow, an outer and an inner glow pulsing together (the
/// inner at 0.9 of the outer's strength) and an island with a soft shadow over them.
void paintStack(QPainter& painter, double strength)
{
    static const QImage outer = glowImage({240, 110}, QColor(255, 60, 140));
    static const QImage inner = glowImage({200, 90}, QColor(90, 120, 255));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(0.3);
    painter.drawImage(QPointF(0, 0), outer);
    painter.drawImage(QPointF(20, 10), inner);
    painter.setOpacity(strength);
    painter.drawImage(QPointF(0, 0), outer);
    painter.setOpacity(0.9 * strength);
    painter.drawImage(QPointF(20, 10), inner);
    painter.setOpacity(1);
    painter.fillRect(QRectF(30, 0, 180, 90), QColor(0, 0, 0, 110));
    QPainterPath island;
    island.addRoundedRect(QRectF(40, 0, 160, 70), 24, 24);
    painter.fillPath(island, Qt::black);
    painter.restore();
}

QImage targetOf(int ratio)
{
    QImage image(QSize(260, 130) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(sentinel);
    return image;
}

/// The stack blended in turn within `region` moved by `offset`, the rest left as it was.
QImage layered(int ratio, const QRegion& region, QPoint offset, double strength)
{
    QImage image = targetOf(ratio);
    QPainter painter(&image);
    painter.translate(offset);
    painter.setClipRegion(region);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(region.boundingRect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    paintStack(painter, strength);
    return image;
}

} // namespace

class TestPulseComposite : public QObject {
    Q_OBJECT

private slots:
    void drawsTheLayersAsBlendedInTurn_data()
    {
        QTest::addColumn<int>("ratio");
        QTest::addColumn<QPoint>("offset");
        QTest::newRow("ratio 1") << 1 << QPoint();
        QTest::newRow("ratio 2") << 2 << QPoint();
        QTest::newRow("moved in its window") << 1 << QPoint(7, 5);
        QTest::newRow("moved, ratio 2") << 2 << QPoint(3, 11);
    }

    void drawsTheLayersAsBlendedInTurn()
    {
        // Every strength of the pulse, the samples' own and those between, within a level or
        // two of the painter's blending; nothing written outside the region drawn.
        QFETCH(int, ratio);
        QFETCH(QPoint, offset);
        PulseComposite composite;
        QVERIFY(composite.make(ring(), ratio, 0.32, 0.62, paintStack));
        QCOMPARE(composite.region(), ring());
        // Part of the ring, as a frame of the pulse repaints.
        const QRegion part = ring() - QRegion(0, 0, 60, 40);
        for (const double strength : {0.32, 0.36, 0.41, 0.47, 0.5, 0.58, 0.62}) {
            QImage drawn = targetOf(ratio);
            QPainter painter(&drawn);
            painter.translate(offset);
            QVERIFY(composite.draw(painter, part, strength));
            painter.end();
            const int difference = largestChannelDifference(drawn, layered(ratio, part, offset, strength));
            QVERIFY2(difference <= 2, qPrintable(QStringLiteral("%1 at %2").arg(difference).arg(strength)));
        }
    }

    void refusesWhatItCannotHoldOrWrite()
    {
        // A layer that turns from nothing to opaque white changes the stack more than the
        // samples hold: nothing is kept and nothing drawn.
        PulseComposite composite;
        const auto flash = [](QPainter& painter, double strength) {
            painter.setOpacity(strength);
            painter.fillRect(QRect(0, 0, 240, 110), Qt::white);
        };
        QVERIFY(!composite.make(ring(), 1, 0, 1, flash));
        QVERIFY(!composite.isMade());
        QImage image = targetOf(1);
        {
            QPainter painter(&image);
            QVERIFY(!composite.draw(painter, ring(), 0.5));
        }
        QCOMPARE(image, targetOf(1));

        // Samples at one ratio are not drawn at another, nor moved by part of a pixel.
        QVERIFY(composite.make(ring(), 2, 0.32, 0.62, paintStack));
        QPainter atOne(&image);
        QVERIFY(!composite.draw(atOne, ring(), 0.5));
        atOne.end();
        QImage atTwo = targetOf(2);
        QPainter moved(&atTwo);
        moved.translate(0.25, 0);
        QVERIFY(!composite.draw(moved, ring(), 0.5));
        moved.end();
        QCOMPARE(image, targetOf(1));
        QCOMPARE(atTwo, targetOf(2));
    }
};

QTEST_MAIN(TestPulseComposite)
#include "tst_pulsecomposite.moc"
