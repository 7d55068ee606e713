// The tray's thumbnails and previews on their own: made on request at the main display's scale,
// once per file and size at a time, kept to the listed files, previews within their byte limit
// and released with the open island's caches. The thumbnailer is a fake the test completes.

#include "controllers/ShelfImages.h"
#include "core/ReleasableCaches.h"
#include "platform/fake/FakeScreenProvider.h"
#include "platform/fake/FakeThumbnailer.h"

#include <QtTest>

#include <cmath>
#include <memory>

namespace {

struct Images {
    FakeThumbnailer thumbnailer;
    FakeScreenProvider screens;
    ReleasableCaches caches;
    std::unique_ptr<ShelfImages> images = std::make_unique<ShelfImages>(thumbnailer, screens, caches);

    /// Makes the main display one of `scale` device pixels per point.
    void showOnDisplayOfScale(double scale)
    {
        ScreenInfo display;
        display.frame = QRectF(0, 0, 1920, 1080);
        display.scale = scale;
        screens.setScreens({display});
    }
};

const QString a = QStringLiteral("/tray/a.png");
const QString b = QStringLiteral("/tray/b.png");
const QString c = QStringLiteral("/tray/c.png");
const QString d = QStringLiteral("/tray/d.png");

} // namespace

class ShelfImagesTest : public QObject {
    Q_OBJECT
private slots:
    void thumbnailsAreMadeOnRequestOncePerFileAndKeptToTheList()
    {
        Images t;
        t.showOnDisplayOfScale(3);
        const int side = 90;
        t.images->loadThumbnail(a);
        t.images->loadThumbnail(b);
        t.images->loadThumbnail(a); // still under way: not asked again
        t.images->keepOnly({a, b});
        QCOMPARE(t.thumbnailer.requests.size(), 2);
        QCOMPARE(t.thumbnailer.requests[0].pixelSide, side);

        QImage image(side, side, QImage::Format_RGB32);
        image.fill(Qt::red);
        t.thumbnailer.complete(t.thumbnailer.indexOf(a, side), image);
        QCOMPARE(t.images->thumbnails->keys(), QStringList{a});
        QCOMPARE(t.images->thumbnails->value(a).devicePixelRatio(), 3.0);
        t.images->loadThumbnail(a);
        QCOMPARE(t.thumbnailer.requests.size(), 1);
        // No image: no entry, and no new request until the file is listed anew.
        t.thumbnailer.complete(t.thumbnailer.indexOf(b, side), QImage());
        QVERIFY(!t.images->thumbnails->contains(b));
        t.images->loadThumbnail(b);
        QVERIFY(t.thumbnailer.requests.isEmpty());
        t.images->keepOnly({a, b});
        t.images->loadThumbnail(b);
        QCOMPARE(t.thumbnailer.requests.size(), 1);
        QCOMPARE(t.thumbnailer.requests[0].path, b);

        // A file leaves; its late image is stored, then dropped with the next listing.
        t.images->keepOnly({a});
        t.thumbnailer.complete(0, image);
        QVERIFY(t.images->thumbnails->contains(b));
        t.images->keepOnly({a});
        QCOMPARE(t.images->thumbnails->keys(), QStringList{a});
    }

    void withoutADisplayImagesAreMadeForADenseOne()
    {
        Images t;
        t.images->loadThumbnail(a);
        QCOMPARE(t.thumbnailer.requests.size(), 1);
        QCOMPARE(t.thumbnailer.requests[0].pixelSide, 60);
    }

    void previewsAreMadeOnRequestOnly()
    {
        Images t;
        t.showOnDisplayOfScale(1.5);
        const int side = 330;
        t.images->loadPreview(a);
        t.images->loadPreview(a);
        QCOMPARE(t.thumbnailer.requests.size(), 1);
        QCOMPARE(t.thumbnailer.requests[0].pixelSide, side);
        t.thumbnailer.complete(0, QImage(4, 4, QImage::Format_RGB32));
        t.images->loadPreview(a);
        QVERIFY(t.thumbnailer.requests.isEmpty());
        QVERIFY(t.images->previews->contains(a));
        QVERIFY(t.images->thumbnails->isEmpty());
    }

    void previewsKeepToTheirLimitAndGoWithTheOpenIslandsCaches()
    {
        Images t;
        const QStringList paths{a, b, c, d};
        for (const QString& path : paths) {
            t.images->loadThumbnail(path);
            t.thumbnailer.complete(0, QImage(4, 4, QImage::Format_RGB32));
        }
        // Two previews fit under the limit, not three.
        const int side = int(std::sqrt(ShelfImages::previewByteLimit / 4 * 2 / 5));
        const QImage preview(side, side, QImage::Format_ARGB32_Premultiplied);
        for (const QString& path : paths) {
            t.images->loadPreview(path);
            t.thumbnailer.complete(0, preview);
        }
        QCOMPARE(t.images->previews->keys(), QStringList({c, d}));
        // Asked for again, the oldest is made again and becomes the newest.
        t.images->loadPreview(a);
        t.thumbnailer.complete(0, preview);
        QCOMPARE(t.images->previews->keys(), QStringList({a, d}));
        // One larger than the limit alone is kept: the pointer rests on its row.
        const QImage huge(side * 2, side * 2, QImage::Format_ARGB32_Premultiplied);
        t.images->loadPreview(b);
        t.thumbnailer.complete(0, huge);
        QCOMPARE(t.images->previews->keys(), QStringList{b});

        // The rows' thumbnails stay: they are the tray's list, not a cache.
        t.caches.release();
        QVERIFY(t.images->previews->isEmpty());
        QCOMPARE(t.images->thumbnails->size(), paths.size());
        t.images->loadPreview(c);
        QCOMPARE(t.thumbnailer.requests.size(), 1);
    }

    void lateImageForGoneImagesIsDropped()
    {
        Images t;
        t.images->loadThumbnail(a);
        t.images->loadPreview(a);
        t.images.reset();
        // Must touch nothing that went.
        t.thumbnailer.complete(0, QImage(4, 4, QImage::Format_RGB32));
        t.thumbnailer.complete(0, QImage(4, 4, QImage::Format_RGB32));
        t.caches.release();
    }
};

QTEST_GUILESS_MAIN(ShelfImagesTest)
#include "tst_shelfimages.moc"
