// The facets' pure texts and shapes: capacities, file sizes, volume bars, the sparkline and the
// caret's place. No window.

#include "controllers/ShelfController.h"
#include "controllers/VolumeInfo.h"
#include "facets/CapacityLabel.h"
#include "facets/ConfigRow.h"
#include "facets/FileSizeLabel.h"
#include "facets/Sparkline.h"
#include "facets/SystemVolumeList.h"
#include "support/TrayFixture.h"
#include "support/TrayServices.h"

#include <QtTest>

#include <cmath>
#include <limits>

// Checks the facets' pure formatting and geometry helpers against fixed inputs, with no widget
// shown: capacity and file size texts, a volume's free text and used fraction, the sparkline's
// points and paths, and the config row's caret offset. Most checks are data driven, with one
// `_data` slot per check filling rows that its partner slot fetches. The capacity and file size
// checks set a German default locale and restore the C locale afterwards, so the expected texts
// show the output staying unaffected by that locale. The file size label check alone touches disk,
// through a temporary tray and a `ShelfController` over fake services.
class FacetTextsTest : public QObject {
    Q_OBJECT
private slots:
    void capacityLabel_data()
    {
        QTest::addColumn<double>("gigabytes");
        QTest::addColumn<QString>("text");
        // Units are picked before rounding: 999.6 is under 1000, so it stays in GB and only then
        // rounds to 1000.
        QTest::newRow("just under a terabyte rounds up in GB") << 999.6 << "1000 GB";
        QTest::newRow("a terabyte") << 1000.0 << "1 TB";
        QTest::newRow("under one and a half") << 1499.9 << "1 TB";
        QTest::newRow("half away from zero in TB") << 1500.0 << "2 TB";
        QTest::newRow("half away from zero in GB") << 2.5 << "3 GB";
        QTest::newRow("a disk") << 494.38 << "494 GB";
        QTest::newRow("tiny") << 1e-9 << "0 GB";
        QTest::newRow("large, no grouping") << 12345678.0 << "12346 TB";
        // Values that are not finite print an em dash in place of the number but keep the unit.
        QTest::newRow("not a number") << std::nan("") << "\u2014 GB";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "\u2014 GB";
    }
    void capacityLabel()
    {
        QFETCH(double, gigabytes);
        QFETCH(QString, text);
        // A German locale would group thousands and use a decimal comma, so "12346 TB" shows the
        // label ignoring the default locale.
        QLocale::setDefault(QLocale(QLocale::German));
        QCOMPARE(::capacityLabel(gigabytes), text);
        QLocale::setDefault(QLocale::c());
    }

    void volumeTexts_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("free");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("used");
        QTest::newRow("a disk") << 494.38 << 245.4 << "245 GB free of 494 GB" << (494.38 - 245.4) / 494.38;
        QTest::newRow("free rounds half away") << 2000.0 << 12.5 << "13 GB free of 2 TB" << (2000 - 12.5) / 2000;
        // The used fraction is clamped to 0..1: 150 free of 100 gives 0 and -5 free of 100 gives
        // 1, while the text shows the raw free value.
        QTest::newRow("free above total") << 100.0 << 150.0 << "150 GB free of 100 GB" << 0.0;
        QTest::newRow("nothing free") << 100.0 << 0.0 << "0 GB free of 100 GB" << 1.0;
        QTest::newRow("negative free") << 100.0 << -5.0 << "-5 GB free of 100 GB" << 1.0;
        // A zero, infinite or NaN input gives a used fraction of 0 rather than a division result.
        QTest::newRow("no total") << 0.0 << 0.0 << "0 GB free of 0 GB" << 0.0;
        QTest::newRow("not a number free") << 100.0 << std::nan("") << "\u2014 GB free of 100 GB" << 0.0;
        QTest::newRow("infinite total") << std::numeric_limits<double>::infinity() << 3.0 << "3 GB free of \u2014 GB"
                                        << 0.0;
    }
    void volumeTexts()
    {
        QFETCH(double, total);
        QFETCH(double, free);
        QFETCH(QString, text);
        QFETCH(double, used);
        VolumeInfo volume{QStringLiteral("/"), QStringLiteral("Root"), total, free, true};
        QCOMPARE(SystemVolumeList::freeText(volume), text);
        // For "a disk", (494.38 - 245.4) / 494.38 is about 0.5036, compared within 1e-12.
        QVERIFY2(std::abs(SystemVolumeList::usedFraction(volume) - used) < 1e-12,
                 qPrintable(QString::number(SystemVolumeList::usedFraction(volume))));
    }

    void fileSizeText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << qint64(0) << "0 B";
        QTest::newRow("largest in bytes") << qint64(1023) << "1023 B";
        QTest::newRow("one kibibyte") << qint64(1024) << "1 KB";
        // Below a mebibyte the kilobytes are a whole-number division: 1535 / 1024 gives 1, not 2.
        QTest::newRow("remainder dropped") << qint64(1535) << "1 KB";
        QTest::newRow("largest in KB") << qint64(1048575) << "1023 KB";
        QTest::newRow("one mebibyte") << qint64(1048576) << "1.0 MB";
        QTest::newRow("one and a half") << qint64(1572864) << "1.5 MB";
        // 1310720 bytes is exactly 1.25 MB, and one-decimal printf rounding gives 1.2.
        QTest::newRow("tie rounds as printf") << qint64(1310720) << "1.2 MB";
        QTest::newRow("no grouping") << qint64(5000) * 1048576 << "5000.0 MB";
        QTest::newRow("negative counts as none") << qint64(-4) << "0 B";
    }
    void fileSizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QLocale::setDefault(QLocale(QLocale::German));
        QCOMPARE(::fileSizeText(bytes), text);
        QLocale::setDefault(QLocale::c());
    }

    void fileSizeLabelReadsTheEntryItself()
    {
        TrayFixture tray;
        TrayServices fakes;
        ShelfController shelf(fakes.over(tray.tray, tray.desktop));
        const QList<std::pair<QString, qint64>> files{{"empty", 0}, {"kb", 1535}, {"mb", 1572864}};
        for (const auto& [name, size] : files) {
            QFile file(tray.in(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // `resize` gives each file its exact byte size without writing content.
            QVERIFY(file.resize(size));
        }
        QVERIFY(QDir().mkpath(tray.in("folder")));
        TrayFixture::write(tray.in("folder/inside.bin"), QByteArray(5000, 'x'));
        QCOMPARE(fileSizeLabel(shelf, tray.inUrl("empty")), QStringLiteral("0 B"));
        QCOMPARE(fileSizeLabel(shelf, tray.inUrl("kb")), QStringLiteral("1 KB"));
        QCOMPARE(fileSizeLabel(shelf, tray.inUrl("mb")), QStringLiteral("1.5 MB"));
        // A directory gives "Folder" whatever it holds, not the 5000 bytes inside.
        QCOMPARE(fileSizeLabel(shelf, tray.inUrl("folder")), QStringLiteral("Folder"));
        // Gone meanwhile: unreadable counts as nothing.
        QCOMPARE(fileSizeLabel(shelf, tray.inUrl("missing")), QStringLiteral("0 B"));
        // A link is the link's own entry, never what it points at.
        QVERIFY(QFile::link(tray.in("mb"), tray.in("link")));
        // A symlink reports its own small size in bytes, not the 1.5 MB of its target.
        QVERIFY(fileSizeLabel(shelf, tray.inUrl("link")).endsWith(QStringLiteral(" B")));
        QVERIFY(QFile::link(tray.in("folder"), tray.in("folder link")));
        QVERIFY(fileSizeLabel(shelf, tray.inUrl("folder link")) != QStringLiteral("Folder"));
    }

    void sparklinePoints_data()
    {
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<QList<QPointF>>("points");
        const QSizeF size(230, 38);
        QTest::newRow("none") << QList<int>{} << QList<QPointF>{};
        QTest::newRow("one") << QList<int>{50} << QList<QPointF>{{0, 19}};
        QTest::newRow("two, at both edges") << QList<int>{0, 100} << QList<QPointF>{{0, 36}, {230, 2}};
        // x is index × width / (count − 1), with a single value at x = 0; y is (1 − v/100) × 34 +
        // 2, so 0 maps to 36, 50 to 19 and 100 to 2.
        QTest::newRow("three") << QList<int>{0, 50, 100} << QList<QPointF>{{0, 36}, {115, 19}, {230, 2}};
        // 150 gives (1 − 1.5) × 34 + 2 = −15 and −50 gives 1.5 × 34 + 2 = 53, outside the 38-point
        // height.
        QTest::newRow("beyond the range, not clamped") << QList<int>{150, -50}
                                                        << QList<QPointF>{{0, -15}, {230, 53}};
    }
    void sparklinePoints()
    {
        QFETCH(QList<int>, values);
        QFETCH(QList<QPointF>, points);
        QCOMPARE(Sparkline::points(values, QSizeF(230, 38)), points);
    }

    void sparklineOfTheMonitorsHistory()
    {
        // A flat history of 18 with one final 90 puts the only jump at the right edge.
        QList<int> history(24, 18);
        history.last() = 90;
        const QSizeF size(230, 38);
        const QList<QPointF> points = Sparkline::points(history, size);
        QCOMPARE(points.size(), 24);
        // 24 values give 23 steps across 230 points, so each step is 10.
        QCOMPARE(points[1].x(), 230.0 / 23);
        // 90 gives (1 − 0.9) × 34 + 2 = 5.4.
        QCOMPARE(points.last(), QPointF(230, (1 - 0.9) * 34 + 2));

        // The area runs from the bottom left through every point to the bottom right, closed.
        const QPainterPath area = Sparkline::areaPath(history, size);
        QCOMPARE(area.elementAt(0).x, 0.0);
        QCOMPARE(area.elementAt(0).y, 38.0);
        // Element 0 is the bottom-left corner, so the 24 points sit at elements 1 to 24.
        QCOMPARE(QPointF(area.elementAt(24).x, area.elementAt(24).y), points.last());
        // Element 25, the bottom-right corner, follows the last point.
        QCOMPARE(QPointF(area.elementAt(25).x, area.elementAt(25).y), QPointF(230, 38));
        QCOMPARE(Sparkline::linePath(history, size).elementCount(), 24);
        QVERIFY(Sparkline::areaPath({}, size).isEmpty());
        QVERIFY(Sparkline::linePath({}, size).isEmpty());
        // One value: the line is a single point, the area the triangle at the left edge.
        QCOMPARE(Sparkline::linePath({50}, size).elementCount(), 1);
        QCOMPARE(Sparkline::areaPath({50}, size).elementCount(), 4); // (0, h), the point, (w, h), closed
    }

    void caretOffset_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("offset");
        // The offset is ((index + 0.5) / count − 0.5) × 454; here (0.125 − 0.5) × 454 = −170.25.
        QTest::newRow("4 tabs, first") << 4 << 0 << -170.25;
        QTest::newRow("4 tabs, second") << 4 << 1 << -56.75;
        QTest::newRow("4 tabs, third") << 4 << 2 << 56.75;
        QTest::newRow("4 tabs, fourth") << 4 << 3 << 170.25;
        QTest::newRow("3 tabs, middle") << 3 << 1 << 0.0;
        QTest::newRow("3 tabs, last") << 3 << 2 << (2.5 / 3 - 0.5) * 454;
        QTest::newRow("1 tab") << 1 << 0 << 0.0;
    }
    void caretOffset()
    {
        QFETCH(int, count);
        QFETCH(int, index);
        QFETCH(double, offset);
        // qFuzzyCompare compares relatively and cannot match against 0.0, so both sides are
        // shifted by 1000 to make the zero rows comparable.
        QVERIFY(qFuzzyCompare(ConfigRow::caretOffset(count, index, 480) + 1000, offset + 1000));
    }
};

QTEST_MAIN(FacetTextsTest)
#include "tst_facettexts.moc"
