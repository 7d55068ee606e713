#include "platform/linux/ImageThumbnailer.h"
#include "support/TrayFixture.h"

#include <QtTest>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>

#include <sys/stat.h>

namespace {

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
    QByteArray size;
    QDataStream(&size, QIODevice::WriteOnly) << width << height;
    png.replace(16, 8, size);
    QByteArray crc;
    QDataStream(&crc, QIODevice::WriteOnly) << crc32(png.mid(12, 17));
    png.replace(29, 4, crc);
    return png;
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

    void svgIsRendered()
    {
        TrayFixture fx;
        TrayFixture::write(fx.out("shape.svg"),
                           "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'>"
                           "<rect width='200' height='100' fill='red'/></svg>");
        const QImage image = ImageThumbnailer::makeThumbnail(fx.out("shape.svg"), 60);
        QCOMPARE(image.size(), QSize(60, 30));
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
    }
    void nothingButReadableRegularImages()
    {
        QFETCH(QString, what);
        TrayFixture fx;
        QImage image(10, 10, QImage::Format_RGB32);
        image.fill(Qt::green);
        QVERIFY(image.save(fx.out("real.png")));
        TrayFixture::write(fx.out("text"), "just text");
        QVERIFY(::mkfifo(QFile::encodeName(fx.out("fifo")).constData(), 0600) == 0);
        QDir().mkpath(fx.out("folder"));
        QVERIFY(::symlink("real.png", QFile::encodeName(fx.out("link")).constData()) == 0);
        TrayFixture::write(fx.out("corrupt"), TrayFixture::read(fx.out("real.png")).left(40));
        // A PNG header claiming 60000 x 60000 pixels: refused by the decoder's memory bound.
        TrayFixture::write(fx.out("huge"), withDeclaredSize(TrayFixture::read(fx.out("real.png")), 60000, 60000));
        QVERIFY(ImageThumbnailer::makeThumbnail(fx.out(what), 60).isNull());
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
