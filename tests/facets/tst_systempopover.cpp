// The System facet over the monitor with fake counters and virtual time: the rings' motion,
// what the rings and bars draw, placeholders, the volume list and its height; and each of its
// parts (a ring, the load card, a tile, the volume list) on its own: it compares the figures it
// is handed, repaints only what they change, and what it leaves out looks as a whole repaint would.

#include "controllers/SystemMonitorController.h"
#include "core/VirtualScheduler.h"
#include "facets/FacetPainting.h"
#include "facets/SystemLoadCard.h"
#include "facets/SystemPopover.h"
#include "facets/SystemRing.h"
#include "facets/SystemTile.h"
#include "facets/SystemVolumeList.h"
#include "model/IslandModel.h"
#include "support/IslandTestServices.h"
#include "support/PartialRepaint.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>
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
    QStringList ringTexts() const { return {view->ring(0).text(), view->ring(1).text(), view->ring(2).text()}; }
    QStringList tileTexts() const { return {view->tile(0).text(), view->tile(1).text(), view->tile(2).text()}; }
};

/// A widget shown on its own, with the picture its repaints build up: each settle paints only
/// the region the widget asked for over the picture of before, as a window's backing store does.
struct RepaintedPicture {
    QWidget& widget;
    QImage image;
    PaintedRegion painted;

    explicit RepaintedPicture(QWidget& shown)
        : widget(shown), image(shown.size(), QImage::Format_ARGB32_Premultiplied), painted(&shown)
    {
        QCoreApplication::processEvents(); // the first paints of the shown window
        renderInto(image, widget);
    }
    /// Runs the repaints asked for and adds them to the picture; the region they covered.
    QRegion settle()
    {
        painted.region = QRegion();
        QCoreApplication::processEvents();
        if (!painted.region.isEmpty())
            renderInto(image, widget, painted.region);
        return painted.region;
    }
    /// The largest difference of a channel from the widget painted whole.
    int staleness() const
    {
        QImage whole(widget.size(), QImage::Format_ARGB32_Premultiplied);
        renderInto(whole, widget);
        return largestChannelDifference(image, whole);
    }
};

bool showAlone(QWidget& widget)
{
    widget.show();
    return QTest::qWaitForWindowExposed(&widget);
}

/// A part made and placed as the facet would (its content a fraction of a pixel off the grid),
/// and the figures to hand it one after another.
struct PartCase {
    std::function<QWidget*()> make;
    QList<std::function<void(QWidget&)>> figures;
};

} // namespace

Q_DECLARE_METATYPE(PartCase)

class SystemPopoverTest : public QObject {
    Q_OBJECT
private slots:
    void aRingEasesToANewValueWhileItsNumberChangesAtOnce()
    {
        SystemHost host;
        host.monitor.cpu = 20;
        host.make();
        const SystemRing& cpu = host.view->ring(0);
        QCOMPARE(cpu.fraction(), 0.2); // shown as it is, no motion on opening
        host.monitor.cpu = 80;
        QCOMPARE(cpu.text(), QStringLiteral("80"));
        QCOMPARE(cpu.fraction(), 0.2);
        host.fx.scheduler.advance(0.2);
        const double early = cpu.fraction();
        QVERIFY2(early > 0.2 && early < 0.8, qPrintable(QString::number(early)));
        // The same reading published again (every sample assigns each figure) does not restart
        // the ease: ease-out, most of the way in the first half of the 0.8 s.
        host.monitor.cpu = 80;
        host.fx.scheduler.advance(0.2);
        QVERIFY(cpu.fraction() > 0.5 + 0.1);
        host.fx.scheduler.advance(0.5);
        QCOMPARE(cpu.fraction(), 0.8);
        // The other rings did not move.
        QCOMPARE(host.view->ring(1).fraction(), 0.22);
        QCOMPARE(host.view->ring(2).fraction(), 0.55);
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
        QCOMPARE(host.ringTexts(), QStringList(3, dash));
        QCOMPARE(host.tileTexts(), QStringList(3, dash));
        QCOMPARE(host.view->loadCard().loadText(), dash);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(host.view->ring(i).fraction(), 0.0);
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
        QCOMPARE(host.ringTexts(), (QStringList{"42", "60", "55"}));
        QCOMPARE(host.tileTexts(), (QStringList{"54\u00b0", "2360", "\u21931.3"}));
        QCOMPARE(host.view->loadCard().loadText(), QStringLiteral("42%"));
        QCOMPARE(host.view->ring(1).fraction(), 0.6);
        QVERIFY2(qBlue(host.picture().pixel(host.topOfRing(1))) > 200, "the purple arc");

        // The graphics statistics gone again: the placeholder empties the ring at once, whatever
        // value the monitor keeps in its place.
        host.monitor.gpuMeasured = false;
        QCOMPARE(host.view->ring(1).text(), dash);
        QCOMPARE(host.view->ring(1).fraction(), 0.0);
        host.monitor.gpu = 58;
        QCOMPARE(host.view->ring(1).fraction(), 0.0);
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
        SystemVolumeList list(FacetPainting::blue());
        const QRectF line(0.5, 1.25, 410, list.nameLineHeight());
        list.place(QRect(0, 0, 412, 40), {line}, {QRectF(0.5, line.bottom() + 5, 410, 7)});
        list.setVolumes({volume(QStringLiteral("An external drive with a very long name indeed, longer than the row"),
                                4000, 3000, false)});
        const QString shown = list.shownName(0);
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
        QVERIFY(shown.startsWith(QStringLiteral("AN EXTERNAL")));
        const QRectF name = list.nameRect(0);
        QVERIFY(name.width() > 50);
        QVERIFY(name.right() <= line.right() - 8 - 40); // "3000 GB free of 4 TB" and 8
        // Asked of a volume it does not have, it has no name.
        QVERIFY(list.nameRect(1).isNull());
        QVERIFY(list.shownName(1).isEmpty());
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
        // The whole facet over the monitor: a ring's frame repaints only where its arc changes, a
        // sample only the parts whose figures changed; what they leave out must look as a whole
        // repaint would. The values cross quarter turns both ways, fill and empty a ring and flip
        // the graphics placeholder.
        SystemHost host;
        host.monitor.volumes = QList<VolumeInfo>{volume("Data", 100, 75)};
        host.view->resize(418, host.view->heightForWidth(418));
        QVERIFY(showAlone(*host.view));
        RepaintedPicture picture(*host.view);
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
            if (sample == 5)
                host.monitor.chip = QStringLiteral("Another chip");
            for (int frame = 0; frame < 54; ++frame) {
                host.fx.scheduler.advance(1.0 / 60);
                picture.settle();
                if (frame % 4 != 3)
                    continue; // a pixel left stale stays so until it is repainted
                QVERIFY2(picture.staleness() == 0, qPrintable(QStringLiteral("sample %1, frame %2").arg(sample).arg(frame)));
            }
        }
        // The rings rest (the last sample moved none of them): with no new figure nothing repaints.
        host.fx.scheduler.advance(1);
        QVERIFY(picture.settle().isEmpty());
    }

    void aMovingRingRepaintsOnlyWhatItsArcSweeps()
    {
        // A ring alone, a fraction of a pixel off the grid as the facet places it: a new figure
        // and every frame of the arc's motion repaint within its square, never the label under
        // it, and the pixels they leave out are the ones a whole repaint draws.
        VirtualScheduler scheduler;
        SystemRing ring(scheduler, QStringLiteral("GPU"), FacetPainting::purple(), 30);
        const QRectF frame(4.5, 4.25, 68, 68);
        ring.place(QRect(0, 0, 80, 96), frame, QRectF(0, 77.25, 80, 14));
        QVERIFY(showAlone(ring));
        RepaintedPicture picture(ring);
        const QRect square = frame.adjusted(-4, -4, 4, 4).toAlignedRect();
        const QList<std::optional<int>> readings = {55, 24, 100, std::nullopt, 76, 0, 49, 49};
        for (qsizetype step = 0; step < readings.size(); ++step) {
            ring.setReading(readings[step]);
            for (int frameIndex = 0; frameIndex < 54; ++frameIndex) {
                scheduler.advance(1.0 / 60);
                const QString where = QStringLiteral("step %1, frame %2").arg(step).arg(frameIndex);
                const QRegion repainted = picture.settle();
                QVERIFY2(repainted.isEmpty() || square.contains(repainted.boundingRect()), qPrintable(where));
                if (frameIndex % 4 == 3)
                    QVERIFY2(picture.staleness() == 0, qPrintable(where));
            }
            QCOMPARE(ring.fraction(), readings[step] ? *readings[step] / 100.0 : 0.0);
        }
        // A short step near the top: once its figure is drawn, each frame repaints a sliver of
        // the square, not the whole of it.
        ring.setReading(1);
        scheduler.advance(1);
        picture.settle();
        ring.setReading(2);
        picture.settle();
        scheduler.advance(1.0 / 60);
        const QRegion sliver = picture.settle();
        QVERIFY(!sliver.isEmpty());
        QVERIFY2(sliver.boundingRect().width() * 2 < square.width(),
                 qPrintable(QString::number(sliver.boundingRect().width())));
    }

    void aPartRepaintsWhenItsFiguresChangeAndOnlyThen_data()
    {
        // Each part handed its figures: a change repaints what it changes and leaves nothing
        // stale; the same figures again repaint nothing.
        using Figures = std::function<void(QWidget&)>;
        QTest::addColumn<PartCase>("part");

        auto card = [](std::optional<int> load, QList<int> history) {
            return Figures([=](QWidget& part) { static_cast<SystemLoadCard&>(part).setFigures(load, history); });
        };
        QTest::newRow("load card") << PartCase{
            [] {
                auto* part = new SystemLoadCard(FacetPainting::blue());
                const double height = part->naturalHeight();
                part->place(QRect(0, 0, 412, int(height) + 3), QRectF(1, 1.5, 410, height));
                return static_cast<QWidget*>(part);
            },
            {card(18, QList<int>(24, 18)), card(42, QList<int>(24, 18)), card(42, QList<int>(23, 18) << 42),
             card(std::nullopt, QList<int>(23, 18) << 42), card(std::nullopt, {})}};

        auto figure = [](std::optional<QString> text) {
            return Figures([=](QWidget& part) { static_cast<SystemTile&>(part).setFigure(text); });
        };
        QTest::newRow("tile with a unit") << PartCase{
            [] {
                auto* part = new SystemTile("arrow.down"_symbol, QStringLiteral("Network"), FacetPainting::green(),
                                            QStringLiteral("M/s"));
                const double height = part->naturalHeight();
                part->place(QRect(0, 0, 134, int(height) + 3), QRectF(1.33, 1.5, 131.33, height));
                return static_cast<QWidget*>(part);
            },
            {figure(QStringLiteral("\u21930.0")), figure(QStringLiteral("\u219312.7")), figure(std::nullopt),
             figure(QStringLiteral("\u21931.3"))}};

        auto volumes = [](QList<VolumeInfo> list) {
            return Figures([=](QWidget& part) { static_cast<SystemVolumeList&>(part).setVolumes(list); });
        };
        QTest::newRow("volume list") << PartCase{
            [] {
                auto* part = new SystemVolumeList(FacetPainting::blue());
                const double line = part->nameLineHeight();
                QList<QRectF> lines;
                QList<QRectF> bars;
                for (int i = 0; i < 2; ++i) {
                    const double top = 1.25 + i * (line + 21);
                    lines << QRectF(1, top, 410, line);
                    bars << QRectF(1, top + line + 5, 410, 7);
                }
                part->place(QRect(0, 0, 412, int(bars.last().bottom()) + 3), lines, bars);
                return static_cast<QWidget*>(part);
            },
            {volumes({volume("Data", 100, 75), volume("Backup", 2000, 1500, false)}),
             // a write: the bar moves, the text still reads 75 GB free
             volumes({volume("Data", 100, 74.8), volume("Backup", 2000, 1500, false)}),
             // the text changes, the bar's share does not
             volumes({volume("Data", 100, 74.8), volume("Backup", 2000, 1500, true)}),
             volumes({volume("Data", 100, 74.8)}), // one gone
             volumes({volume("Data", 100, 40), volume("Spare", 50, 50)})}};
    }

    void aPartRepaintsWhenItsFiguresChangeAndOnlyThen()
    {
        QFETCH(PartCase, part);
        std::unique_ptr<QWidget> widget(part.make());
        part.figures.first()(*widget);
        QVERIFY(showAlone(*widget));
        RepaintedPicture picture(*widget);
        for (qsizetype step = 1; step < part.figures.size(); ++step) {
            const QString where = QStringLiteral("step %1").arg(step);
            part.figures[step](*widget);
            QVERIFY2(!picture.settle().isEmpty(), qPrintable(where));
            QVERIFY2(picture.staleness() == 0, qPrintable(where));
            part.figures[step](*widget);
            QVERIFY2(picture.settle().isEmpty(), qPrintable(where + QStringLiteral(", the same again")));
        }
    }

    void aWriteRepaintsTheVolumesBarAloneAndANewTextItsLineAlone()
    {
        SystemVolumeList list(FacetPainting::blue());
        const QRectF line(1, 1.25, 410, list.nameLineHeight());
        const QRectF bar(1, line.bottom() + 5, 410, 7);
        list.place(QRect(0, 0, 412, int(bar.bottom()) + 3), {line}, {bar});
        list.setVolumes({volume("Data", 100, 75)});
        QVERIFY(showAlone(list));
        RepaintedPicture picture(list);

        list.setVolumes({volume("Data", 100, 74.8)});
        const QRegion write = picture.settle();
        QVERIFY(write.boundingRect().top() > int(line.center().y()));
        list.setVolumes({volume("Data", 100, 73.2)});
        const QRegion text = picture.settle();
        QVERIFY(text.boundingRect().bottom() >= int(bar.top())); // the share changed too
        list.setVolumes({volume("Data", 100, 73.2, false)});
        const QRegion symbol = picture.settle();
        QVERIFY(!symbol.isEmpty());
        QVERIFY(symbol.boundingRect().bottom() < int(bar.center().y()));
        QCOMPARE(picture.staleness(), 0);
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
