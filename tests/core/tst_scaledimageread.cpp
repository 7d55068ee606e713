// Pictures read smaller than their files hold keep their own colours, whatever the decoder does
// with a scaled read of their kind; 1-bit pictures reduced here average what each pixel covers.

#include "core/ScaledImageRead.h"
#include "support/EncodedImage.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QTest>

namespace {

// Two colours far apart, so a sampled pixel can be judged by which one it is near.
const QColor red(220, 20, 20);
const QColor blue(20, 20, 220);

// Builds a 200×100 picture, left half red and right half blue, encoded as PNG or the named format.
// Mono comes from oneBitPng. Indexed8 uses palette index 0 for red and 1 for blue.
QByteArray twoHalves(QImage::Format format, const char* encoding = "PNG")
{
    if (format == QImage::Format_Mono)
        return oneBitPng(200, 100, red, blue);
    QImage image(200, 100, format);
    if (format == QImage::Format_Indexed8) {
        image.setColorTable({red.rgb(), blue.rgb()});
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                image.setPixel(x, y, x < 100 ? 0 : 1);
    } else {
        image.fill(red);
        for (int y = 0; y < 100; ++y)
            for (int x = 100; x < 200; ++x)
                image.setPixel(x, y, blue.rgb());
    }
    return encodedImage(image, encoding);
}

} // namespace

class TestScaledImageRead : public QObject {
    Q_OBJECT
private slots:
    // 40×20 is a fifth of 200×100 each way, 80×40 two fifths, and 27×13 divides neither side
    // evenly. An invalid QSize asks for no scaling, and the full 200×100 is then expected.
    void aSmallerReadKeepsThePicturesColours_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        QTest::newRow("1-bit palette PNG") << twoHalves(QImage::Format_Mono) << QSize(40, 20);
        QTest::newRow("1-bit palette PNG, twice the pixels") << twoHalves(QImage::Format_Mono) << QSize(80, 40);
        QTest::newRow("1-bit palette PNG, unevenly") << twoHalves(QImage::Format_Mono) << QSize(27, 13);
        QTest::newRow("8-bit palette PNG") << twoHalves(QImage::Format_Indexed8) << QSize(40, 20);
        QTest::newRow("colour PNG") << twoHalves(QImage::Format_RGB32) << QSize(40, 20);
        QTest::newRow("JPEG") << twoHalves(QImage::Format_RGB32, "JPEG") << QSize(40, 20);
        QTest::newRow("1-bit palette PNG, no size asked") << twoHalves(QImage::Format_Mono) << QSize();
    }
    void aSmallerReadKeepsThePicturesColours()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QImageReader reader(&buffer);
        // Converting to RGB32 lets pixels be read as colours whatever format read returns.
        const QImage image = ScaledImageRead::read(reader, size).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(image.size(), size.isValid() ? size : QSize(200, 100));
        const int middle = image.height() / 2;
        // Samples two pixels in from each side on the middle row, clear of the red-blue boundary
        // where reduction blends the halves.
        QVERIFY2(nearColor(image.pixel(2, middle), red), qPrintable(QColor(image.pixel(2, middle)).name()));
        QVERIFY2(nearColor(image.pixel(image.width() - 3, middle), blue),
                 qPrintable(QColor(image.pixel(image.width() - 3, middle)).name()));
    }

    // Palette index 0 is black and 1 is white, and x % 2 makes one-pixel stripes. Reducing 8×4 to
    // 4×2 makes each result pixel cover 2×2 sources, two black and two white, which average to 128
    // grey.
    void aReducedOneBitPixelIsTheAverageOfWhatItCovers()
    {
        // Stripes one pixel wide, halved: every pixel of the result covers one of each colour.
        QImage stripes(8, 4, QImage::Format_Mono);
        stripes.setColorTable({qRgb(0, 0, 0), qRgba(255, 255, 255, 255)});
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                stripes.setPixel(x, y, x % 2);
        QImage reduced = ScaledImageRead::reduceOneBit(stripes, QSize(4, 2));
        QCOMPARE(reduced.size(), QSize(4, 2));
        QCOMPARE(reduced.pixel(1, 1), qRgb(128, 128, 128));

        // A transparent entry: half covered is half opaque.
        stripes.setColorTable({qRgba(0, 0, 0, 0), qRgb(255, 0, 0)});
        reduced = ScaledImageRead::reduceOneBit(stripes, QSize(4, 2));
        // With index 0 fully transparent and index 1 opaque red, half coverage gives alpha 128.
        // Unpremultiplied red stays near 255 because the transparent half adds no colour.
        QCOMPARE(qAlpha(reduced.pixel(0, 0)), 128);
        QVERIFY(qRed(qUnpremultiply(reduced.pixel(0, 0))) >= 254);

        // Nothing larger than the picture.
        QVERIFY(ScaledImageRead::reduceOneBit(stripes, QSize(16, 2)).isNull());
    }
};

// QTEST_MAIN here, unlike the other tests, creates a GUI application object when Qt GUI is linked.
QTEST_MAIN(TestScaledImageRead)
#include "tst_scaledimageread.moc"
