// The System facet over the monitor with fake counters and virtual time: the rings' motion,
// what the rings and bars draw, placeholders, the volume list and its height, and that its
// partial repaints leave nothing stale.

#include "controllers/SystemMonitorController.h"
#include "facets/FacetPainting.h"
#include "facets/SystemPopover.h"
#include "model/IslandModel.h"
#include "support/IslandTestServices.h"
#include "support/PartialRepaint.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

VolumeInfo volume(const QString& name, double total, double free, bool internal = true)
{
    return VolumeInfo{QStringLiteral("/mnt/") + name, name, total, free, internal};
}

struct SystemHost {
    IslandModelFixture fx;
    SystemMonitorController& monitor = fx.model.system();
    std::unique_ptr<SystemPopover> view;

    SystemHost()
    {
        // As on a machine whose load counters read; the other figures start as placeholders.
        monitor.cpuMeasured = true;
        monitor.gpuMeasured = true;
        monitor.ramMeasured = true;
        make();
    }
    void make()
    {
        view = std::make_unique<SystemPopover>(monitor, fx.scheduler, FacetPainting::blue());
        view->resize(418, view->heightForWidth(418));
    }
    /// The view drawn over black.
    QImage picture() const
    {
        QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
    SystemPopover::Layout layout() const { return view->layout(view->contentsRect().width()); }
    /// The ring's 12 o'clock point on its line, in view coordinates.
    QPoint topOfRing(int index) const
    {
        const QRectF frame = layout().rings[size_t(index)].translated(view->contentsRect().topLeft());
        return QPoint(int(frame.center().x()), int(frame.top()));
    }
};

} // namespace

class SystemPopoverTest : public QObject {
    Q_OBJECT
private slots:
    void aRingEasesToANewValueWhileItsNumberChangesAtOnce()
    {
        SystemHost host;
        host.monitor.cpu = 20;
        host.make();
        QCOMPARE(host.view->ringFraction(0), 0.2); // shown as it is, no motion on opening
        host.monitor.cpu = 80;
        QCOMPARE(host.view->ringFraction(0), 0.2);
        host.fx.scheduler.advance(0.2);
        const double early = host.view->ringFraction(0);
        QVERIFY2(early > 0.2 && early < 0.8, qPrintable(QString::number(early)));
        // Ease-out: most of the way in the first half of the 0.8 s.
        host.fx.scheduler.advance(0.2);
        QVERIFY(host.view->ringFraction(0) > 0.5 + 0.1);
        host.fx.scheduler.advance(0.5);
        QCOMPARE(host.view->ringFraction(0), 0.8);
        // The other rings did not move.
        QCOMPARE(host.view->ringFraction(1), 0.22);
        QCOMPARE(host.view->ringFraction(2), 0.55);
    }

    void theArcStartsAtTwelveOClockOnlyAboveZero()
    {
        SystemHost host;
        host.monitor.cpu = 0;
        host.make();
        QImage idle = host.picture();
        const QRgb track = idle.pixel(host.topOfRing(0));
        QVERIFY2(qBlue(track) < 60 && std::abs(qRed(track) - qBlue(track)) < 8, "only the grey track");
        host.monitor.cpu = 50;
        host.make();
        const QRgb arc = host.picture().pixel(host.topOfRing(0));
        QVERIFY2(qBlue(arc) > 200 && qRed(arc) < 60, "the blue arc");
        // Half a turn: the arc ends at six o'clock, clockwise, so nine o'clock shows only track.
        const QRectF frame = host.layout().rings[0].translated(host.view->contentsRect().topLeft());
        const QRgb left = host.picture().pixel(int(frame.left()), int(frame.center().y()));
        QVERIFY(qBlue(left) < 60);
        const QRgb right = host.picture().pixel(int(frame.right()) - 1, int(frame.center().y()));
        QVERIFY(qBlue(right) > 200);
        // The leading ring's stroke is whole: half of it lies left of the frame, inside the view.
        QVERIFY(host.view->contentsRect().left() >= 4);
    }

    void aFigureTheMonitorDidNotMeasureIsNoReading()
    {
        // A machine that gave nothing yet: every figure is a placeholder, and none is drawn.
        const QString dash = QStringLiteral("\u2014");
        SystemHost host;
        host.monitor.cpuMeasured = false;
        host.monitor.gpuMeasured = false;
        host.monitor.ramMeasured = false;
        host.monitor.gpu = 60;
        host.make();
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(host.view->ringText(i), dash);
            QCOMPARE(host.view->ringFraction(i), 0.0);
            QCOMPARE(host.view->tileText(i), dash);
            const QRgb top = host.picture().pixel(host.topOfRing(i));
            QVERIFY2(qBlue(top) < 60 && std::abs(qRed(top) - qBlue(top)) < 8, "only the grey track");
        }

        // Measured, each figure reads as the reading it is.
        host.monitor.cpuMeasured = true;
        host.monitor.cpu = 42;
        host.monitor.gpuMeasured = true;
        host.monitor.gpu = 60;
        host.monitor.ramMeasured = true;
        host.monitor.ram = 55;
        host.monitor.cpuTempMeasured = true;
        host.monitor.cpuTemp = 54;
        host.monitor.fanMeasured = true;
        host.monitor.fanL = 2360;
        host.monitor.netDownMeasured = true;
        host.monitor.netDown = 1.26;
        host.fx.scheduler.advance(1);
        QCOMPARE((QStringList{host.view->ringText(0), host.view->ringText(1), host.view->ringText(2)}),
                 (QStringList{"42", "60", "55"}));
        QCOMPARE((QStringList{host.view->tileText(0), host.view->tileText(1), host.view->tileText(2)}),
                 (QStringList{"54\u00b0", "2360", "\u21931.3"}));
        QCOMPARE(host.view->ringFraction(1), 0.6);
        QVERIFY2(qBlue(host.picture().pixel(host.topOfRing(1))) > 200, "the purple arc");

        // The graphics statistics gone again: the placeholder that follows empties the ring at once.
        host.monitor.gpuMeasured = false;
        host.monitor.gpu = 58;
        QCOMPARE(host.view->ringText(1), dash);
        QCOMPARE(host.view->ringFraction(1), 0.0);
    }

    void volumesListWithTheirBarsAndTheLegendLast()
    {
        SystemHost host;
        QVERIFY(host.layout().volumeNameLines.isEmpty());
        const double bare = host.view->contentHeight(410);
        QSignalSpy measured(host.view.get(), &FacetView::naturalHeightChanged);
        host.monitor.volumes = QList<VolumeInfo>{volume("Macintosh HD", 494.38, 245.4),
                                                  volume("Backup", 2000, 1500, false)};
        QCOMPARE(measured.count(), 1);
        const SystemPopover::Layout layout = host.layout();
        QCOMPARE(layout.volumeNameLines.size(), 2);
        QVERIFY(layout.legend.top() > layout.volumeBars.last().bottom());
        QVERIFY(host.view->contentHeight(410) > bare + 2 * 20);
        // Published again unchanged: no new measuring.
        host.monitor.volumes = host.monitor.volumes();
        QCOMPARE(measured.count(), 1);
        host.view->resize(418, host.view->heightForWidth(418));

        // A quarter used: the fill ends a quarter of the way along; beyond it the track.
        host.monitor.volumes = QList<VolumeInfo>{volume("Data", 100, 75)};
        host.view->resize(418, host.view->heightForWidth(418));
        const QRectF bar = host.layout().volumeBars[0].translated(host.view->contentsRect().topLeft());
        const QImage image = host.picture();
        const int y = int(bar.center().y());
        QVERIFY(qBlue(image.pixel(int(bar.left() + bar.width() * 0.15), y)) > 150);
        QVERIFY(qBlue(image.pixel(int(bar.left() + bar.width() * 0.5), y)) < 60);
    }

    void aLongVolumeNameIsCutAndKeepsItsDistance()
    {
        SystemHost host;
        host.monitor.volumes = QList<VolumeInfo>{
            volume(QStringLiteral("An external drive with a very long name indeed, longer than the row"), 4000, 3000,
                   false)};
        host.view->resize(418, host.view->heightForWidth(418));
        const SystemPopover::Layout layout = host.layout();
        const QString shown = host.view->shownVolumeName(layout, 0);
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
        QVERIFY(shown.startsWith(QStringLiteral("AN EXTERNAL")));
        const QRectF name = host.view->volumeNameRect(layout, 0);
        QVERIFY(name.width() > 50);
        QVERIFY(name.right() <= layout.volumeNameLines[0].right() - 8 - 40); // "3000 GB free of 4 TB" and 8
    }

    void headerNamesTheChipAndItsCores()
    {
        SystemHost host;
        QCOMPARE(host.view->headerDetail(), QStringLiteral("Apple Silicon \u00b7 4-core"));
        host.monitor.chip = QStringLiteral("<b>AMD</b> Ryzen 7");
        QCOMPARE(host.view->headerDetail(), QStringLiteral("<b>AMD</b> Ryzen 7 \u00b7 4-core"));
    }

    void partialRepaintsLeaveNothingStale()
    {
        // A ring's frame repaints only where its arc changes, a sample only the parts whose
        // figures changed; what they leave out must look as a whole repaint would. The values
        // cross quarter turns both ways, fill and empty a ring and flip the graphics placeholder.
        SystemHost host;
        host.monitor.volumes = QList<VolumeInfo>{volume("Data", 100, 75)};
        host.view->resize(418, host.view->heightForWidth(418));
        host.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.view.get()));
        QImage image(host.view->size(), QImage::Format_ARGB32_Premultiplied);
        renderInto(image, *host.view);
        PaintedRegion painted(host.view.get());
        const QList<std::array<int, 3>> samples = {{25, 90, 50}, {74, 100, 0}, {76, 0, 1},  {100, 37, 99},
                                                   {3, 50, 50},  {0, 51, 49},  {26, 24, 75}, {26, 24, 75}};
        for (qsizetype sample = 0; sample < samples.size(); ++sample) {
            const auto [cpu, gpu, ram] = samples[sample];
            host.monitor.cpu = cpu;
            host.monitor.gpuMeasured = sample % 3 != 0;
            host.monitor.gpu = gpu;
            host.monitor.ram = ram;
            host.monitor.cpuTemp = 40 + cpu / 4;
            host.monitor.netDown = sample * 0.35;
            QList<int> history = host.monitor.cpuHistory();
            history.removeFirst();
            history.append(cpu);
            host.monitor.cpuHistory = history;
            if (sample == 4)
                host.monitor.volumes = QList<VolumeInfo>{volume("Data", 100, 40)};
            for (int frame = 0; frame < 54; ++frame) {
                host.fx.scheduler.advance(1.0 / 60);
                painted.region = QRegion();
                QCoreApplication::processEvents();
                if (!painted.region.isEmpty())
                    renderInto(image, *host.view, painted.region);
                if (frame % 4 != 3)
                    continue; // a pixel left stale stays so until it is repainted
                QImage whole(host.view->size(), QImage::Format_ARGB32_Premultiplied);
                renderInto(whole, *host.view);
                QVERIFY2(largestChannelDifference(image, whole) == 0,
                         qPrintable(QStringLiteral("sample %1, frame %2").arg(sample).arg(frame)));
            }
        }
        // The rings rest (the last sample moved none of them): with no new figure nothing repaints.
        painted.region = QRegion();
        host.fx.scheduler.advance(1);
        QCoreApplication::processEvents();
        QVERIFY(painted.region.isEmpty());
    }

    void theHeightIsTheSameWhateverTheFigures()
    {
        SystemHost host;
        const int before = host.view->heightForWidth(418);
        host.monitor.cpu = 100;
        host.monitor.netDown = 123.45;
        host.monitor.cpuHistory = QList<int>(24, 100);
        QCOMPARE(host.view->heightForWidth(418), before);
    }
};

QTEST_MAIN(SystemPopoverTest)
#include "tst_systempopover.moc"
