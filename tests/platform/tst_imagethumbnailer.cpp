/*
 * Checks ImageThumbnailer::makeThumbnail and its asynchronous request against files built in a
 * TrayFixture. Raster pictures must shrink into the square without being enlarged, and the JPEG's
 * stored rotation must be applied. One-bit PNGs keep their colours, SVG is rendered, and anything
 * that is not a readable regular picture gives a null image. The helpers forge PNG and gzip bytes
 * by hand, because the decoder's size bound and .svgz input need headers and checksums a normal
 * writer would not produce. SVG cases run on a detached thread, so a read that blocks fails the
 * test instead of hanging it.
 */
#include "platform/linux/ImageThumbnailer.h"
#include "support/EncodedImage.h"
#include "support/TrayFixture.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QtTest>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include <sys/stat.h>

namespace {

// Bitwise CRC-32, as PNG chunks and gzip trailers use it: the register starts all ones and is
// inverted at the end. For each bit shifted out, `0u - (crc & 1u)` is all ones or zero, so the
// polynomial is XORed in only when that bit was 1.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= static_cast<quint8>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

/// A valid PNG header declaring `width` x `height` pixels, followed by the original data.
QByteArray withDeclaredSize(QByteArray png, quint32 width, quint32 height)
{
    // QDataStream writes big-endian by default, which is the byte order PNG uses for its header
    // fields.
    QByteArray size;
    QDataStream(&size, QIODevice::WriteOnly) << width << height;
    // The 8-byte signature is followed by the header chunk's 4-byte length and 4-byte type, so
    // width and height start at offset 16 and take 8 bytes.
    png.replace(16, 8, size);
    QByteArray crc;
    // The chunk checksum covers the 4-byte type and 13 data bytes, 17 bytes from offset 12, and
    // sits right after them at 12 + 17 = 29. Without a matching checksum the file would be
    // rejected as corrupt before the size bound is ever tested.
    QDataStream(&crc, QIODevice::WriteOnly) << crc32(png.mid(12, 17));
    png.replace(29, 4, crc);
    return png;
}

/// The gzip file of `data` (what an .svgz holds).
QByteArray gzipped(const QByteArray& data)
{
    // qCompress gives a length, then a zlib stream: its two-byte header, raw deflate, a checksum.
    const QByteArray zlib = qCompress(data);
    // Drops qCompress's 4-byte length and the 2-byte zlib header in front, and the 4-byte checksum
    // at the end: for a 100-byte result, this keeps bytes 6 to 95.
    const QByteArray deflated = zlib.mid(4 + 2, zlib.size() - 4 - 2 - 4);
    QByteArray trailer;
    QDataStream stream(&trailer, QIODevice::WriteOnly);
    // gzip stores its trailer little-endian: the CRC-32 of the uncompressed data, then its length.
    stream.setByteOrder(QDataStream::LittleEndian);
    stream << crc32(data) << quint32(data.size());
    return QByteArray::fromHex("1f8b08000000000000ff") + deflated + trailer;
}

} // namespace

class ImageThumbnailerTest : public QObject {
    Q_OBJECT
private slots:
    void imagesFitTheSquare_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QImageIOHandler::Transformations>("transformation");
        QTest::addColumn<QSize>("expected");
        // 400 x 200 fits a 60-pixel square as 60 x 30. The small picture is not enlarged, and the
        // rotation stored in the JPEG turns the same picture into 30 x 60.
        QTest::newRow("wide png") << "wide.png" << QSize(400, 200) << QImageIOHandler::Transformations() << QSize(60, 30);
        QTest::newRow("small png stays small") << "small.png" << QSize(20, 10)
                                               << QImageIOHandler::Transformations() << QSize(20, 10);
        QTest::newRow("rotated jpeg") << "photo.jpg" << QSize(400, 200)
                                      << QImageIOHandler::Transformations(QImageIOHandler::TransformationRotate90)
                                      << QSize(30, 60);
    }
    void imagesFitTheSquare()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(QImageIOHandler::Transformations, transformation);
        QFETCH(QSize, expected);
        TrayFixture fx;
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QImageWriter writer(fx.out(name), name.endsWith(".jpg") ? "jpeg" : "png");
        writer.setTransformation(transformation);
        QVERIFY2(writer.write(image), qPrintable(writer.errorString()));
        QCOMPARE(ImageThumbnailer::makeThumbnail(fx.out(name), 60).size(), expected);
    }

    void oneBitPicturesKeepTheirColours_data()
    {
        QTest::addColumn<int>("side");
        QTest::newRow("scale 1") << 28;
        QTest::newRow("scale 2") << 56;
    }
    void oneBitPicturesKeepTheirColours()
    {
        QFETCH(int, side);
        TrayFixture fx;
        const QColor red(220, 20, 20), blue(20, 20, 220);
        TrayFixture::write(fx.out("qr.png"), oneBitPng(400, 200, red, blue));
        const QImage thumbnail = ImageThumbnailer::makeThumbnail(fx.out("qr.png"), side);
        // The picture is 2:1, so side 28 gives 28 x 14. The sampled pixels lie two from each edge
        // on the quarter-height row, where the left must stay red and the right blue.
        QCOMPARE(thumbnail.size(), QSize(side, side / 2));
        const QRgb left = thumbnail.pixel(2, side / 4), right = thumbnail.pixel(side - 3, side / 4);
        QVERIFY2(nearColor(left, red) && nearColor(right, blue),
                 qPrintable(QColor(left).name() + " " + QColor(right).name()));
    }

    void svgIsRendered()
    {
        TrayFixture fx;
        TrayFixture::write(fx.out("shape.svg"),
                           "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'>"
                           "<rect width='200' height='100' fill='red'/></svg>");
        const QImage image = ImageThumbnailer::makeThumbnail(fx.out("shape.svg"), 60);
        QCOMPARE(image.size(), QSize(60, 30));
        // The 200 x 100 drawing scales to 60 x 30, and its centre pixel must be exactly the
        // rectangle's red.
        QCOMPARE(image.pixelColor(30, 15), QColor(Qt::red));
    }

    void nothingButReadableRegularImages_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("text") << "text";
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("folder") << "folder";
        QTest::newRow("link to image") << "link";
        QTest::newRow("corrupt png") << "corrupt";
        QTest::newRow("missing") << "missing";
        QTest::newRow("huge declared size") << "huge";
        QTest::newRow("huge declared size, one bit a pixel") << "huge 1-bit";
        QTest::newRow("larger than the read bound") << "long";
    }
    void nothingButReadableRegularImages()
    {
        QFETCH(QString, what);
        TrayFixture fx;
        // Every row builds all the candidate files in its own fixture, then asks for just one;
        // each must give a null image.
        QImage image(10, 10, QImage::Format_RGB32);
        image.fill(Qt::green);
        QVERIFY(image.save(fx.out("real.png")));
        TrayFixture::write(fx.out("text"), "just text");
        QVERIFY(::mkfifo(QFile::encodeName(fx.out("fifo")).constData(), 0600) == 0);
        QDir().mkpath(fx.out("folder"));
        // The link target is relative, so it resolves to real.png beside it; a valid picture
        // reached through a link is still refused.
        QVERIFY(::symlink("real.png", QFile::encodeName(fx.out("link")).constData()) == 0);
        // The first 40 bytes of a real PNG: a valid signature whose data stops short.
        TrayFixture::write(fx.out("corrupt"), TrayFixture::read(fx.out("real.png")).left(40));
        // A PNG header claiming 60000 x 60000 pixels: refused by the decoder's memory bound.
        TrayFixture::write(fx.out("huge"), withDeclaredSize(TrayFixture::read(fx.out("real.png")), 60000, 60000));
        // Read at its full size (see below), a 1-bit picture is still held to the same bound.
        TrayFixture::write(fx.out("huge 1-bit"),
                           withDeclaredSize(oneBitPng(16, 16, Qt::red, Qt::blue), 200000, 200000));
        // Built only for its own row, since it writes over 65 MiB.
        if (what == "long") // a good picture, then more bytes than a thumbnail ever reads
            TrayFixture::write(fx.out("long"),
                               TrayFixture::read(fx.out("real.png")) + QByteArray(65 * 1024 * 1024, '\0'));
        QVERIFY(ImageThumbnailer::makeThumbnail(fx.out(what), 60).isNull());
    }

    // The renderer would open whatever file or URL an SVG names, anywhere on the machine; a FIFO
    // there blocks it for ever. A thumbnail reads nothing but the file itself.
    void svgDrawsOnlyFromItself_data()
    {
        QTest::addColumn<QString>("element");
        QTest::addColumn<bool>("compressed");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("image from a path")
            << "<image width='200' height='100' xlink:href='OUTSIDE/pic.png'/>" << false << false;
        QTest::newRow("image, plain href")
            << "<image width='200' height='100' href='OUTSIDE/pic.png'/>" << false << false;
        QTest::newRow("image from a file URL")
            << "<image width='200' height='100' xlink:href='file://OUTSIDE/pic.png'/>" << false << false;
        QTest::newRow("image from a FIFO")
            << "<image width='200' height='100' xlink:href='OUTSIDE/pipe'/>" << false << false;
        QTest::newRow("image by a relative name")
            << "<image width='200' height='100' xlink:href='pic.png'/>" << false << false;
        QTest::newRow("through an entity")
            << "<image width='200' height='100' xlink:href='&where;'/>" << false << false;
        QTest::newRow("image in a data URL")
            << "<image width='200' height='100' xlink:href=' data:image/png;base64,PNG'/>" << false << true;
        QTest::newRow("compressed, image from a FIFO")
            << "<image width='200' height='100' xlink:href='OUTSIDE/pipe'/>" << true << false;
        QTest::newRow("use of a fragment") << "<use xlink:href='#shape' x='0'/>" << false << true;
    }
    void svgDrawsOnlyFromItself()
    {
        QFETCH(QString, element);
        QFETCH(bool, compressed);
        QFETCH(bool, drawn);
        TrayFixture fx;
        QImage green(20, 20, QImage::Format_RGB32);
        green.fill(Qt::green);
        QVERIFY(green.save(fx.out("pic.png")));
        QVERIFY(::mkfifo(QFile::encodeName(fx.out("pipe")).constData(), 0600) == 0);
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        green.save(&png, "PNG");
        // OUTSIDE becomes fx.outside, and PNG becomes the base64 of a real picture; the lowercase
        // "png" in the data URL's type is left alone.
        element.replace("OUTSIDE", fx.outside).replace("PNG", QString::fromLatin1(png.data().toBase64()));
        const QString svg =
            "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY where '" + fx.out("pipe")
            + "'>]><svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='200' "
              "height='100'><rect id='shape' width='200' height='100' fill='red'/>"
            + element + "</svg>";
        const QString picture = fx.in(compressed ? "picture.svgz" : "picture.svg");
        TrayFixture::write(picture, compressed ? gzipped(svg.toUtf8()) : svg.toUtf8());

        // Made on a thread of its own: one that blocks is given up on, not waited for.
        auto result = std::make_shared<std::promise<QImage>>();
        std::future<QImage> made = result->get_future();
        std::thread([result, picture] { result->set_value(ImageThumbnailer::makeThumbnail(picture, 60)); }).detach();
        QVERIFY2(made.wait_for(std::chrono::seconds(5)) == std::future_status::ready, "the thumbnail blocked");
        const QImage image = made.get();
        // A refused SVG gives a null image of size 0 x 0; a drawn one is the 200 x 100 picture
        // scaled to 60 x 30.
        QCOMPARE(image.size(), drawn ? QSize(60, 30) : QSize(0, 0));
    }

    void requestAnswersOnTheMainThread()
    {
        TrayFixture fx;
        QImage image(80, 40, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(fx.out("a.png")));
        ImageThumbnailer thumbnailer;
        QObject context;
        std::optional<QImage> answer;
        bool onMainThread = false;
        // The callback captures locals by reference. QTRY_VERIFY spins the event loop until it has
        // run, and it must run on the main thread with the 80 x 40 picture scaled to 40 x 20.
        thumbnailer.request(fx.out("a.png"), 40, &context, [&](QImage result) {
            answer = result;
            onMainThread = QThread::currentThread() == qApp->thread();
        });
        QTRY_VERIFY(answer.has_value());
        QVERIFY(onMainThread);
        QCOMPARE(answer->size(), QSize(40, 20));
    }
};

QTEST_MAIN(ImageThumbnailerTest)
#include "tst_imagethumbnailer.moc"
