// Frames of the expanded island with a running sweep, written as PNG files to look at, and a
// check that frames repainted only where the views asked equal frames painted whole.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench/island_frames <folder> [ratio]
//
// The ratio (2 unless given) is the screen's, set before the program starts (QT_SCALE_FACTOR), so
// the widgets draw for it as on a real screen of that ratio, into images of that ratio.
// Writes <folder>/sweep-<ms>.png at points of a sweep (its halo growing, whole, flaring) and
// blink-<ms>.png during a blink, then plays two sweeps at 60 Hz repainting only the region each
// frame asks for, and prints the largest difference of a channel from the whole frame.

#include "island/IslandView.h"
#include "support/IslandTestServices.h"
#include "support/PartialRepaint.h"

#include <QApplication>
#include <QDir>
#include <QPaintEvent>
#include <QPainter>

#include <cstdio>

namespace {
struct Island {
    IslandModelFixture fixture;
    IslandView view{fixture.views()};

    Island()
    {
        view.resize(fixture.model.metrics().panelSize.toSize());
        view.show();
        fixture.scheduler.advance(0.1);
        fixture.model.hoverEntered(true);
        for (int frame = 0; frame < 120; ++frame)
            fixture.scheduler.advance(1.0 / 60);
        QCoreApplication::processEvents();
    }

    QImage whole()
    {
        const double ratio = view.devicePixelRatioF();
        QImage image((QSizeF(view.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        renderInto(image, view);
        return image;
    }
};

void writeFrames(const QString& folder)
{
    Island island;
    island.fixture.model.reaction = AuraReaction(AuraReactionKind::sweep(QColor(120, 200, 255)));
    double at = 0;
    for (int ms : {50, 150, 250, 350, 450, 550, 600, 700, 800, 900}) {
        island.fixture.scheduler.advance(ms / 1000.0 - at);
        at = ms / 1000.0;
        island.whole().save(QDir(folder).filePath(QString("sweep-%1.png").arg(ms, 4, 10, QChar('0'))));
    }
    island.fixture.scheduler.advance(1);
    island.fixture.model.reaction = AuraReaction(AuraReactionKind::blink(2, QColor(0x30, 0xD1, 0x58)));
    island.fixture.scheduler.advance(0.05);
    island.whole().save(QDir(folder).filePath("blink-0050.png"));
}

void compareRepaints()
{
    Island island;
    QImage image = island.whole();
    const double ratio = island.view.devicePixelRatioF();
    PaintedRegion painted(&island.view);
    int largest = 0;
    for (int frame = 0; frame < 140; ++frame) {
        if (frame % 64 == 0)
            island.fixture.model.reaction = AuraReaction(AuraReactionKind::sweep(QColor(120, 200, 255)));
        island.fixture.scheduler.advance(1.0 / 60);
        painted.region = QRegion();
        QCoreApplication::processEvents();
        if (!painted.region.isEmpty())
            renderInto(image, island.view, painted.region);
        largest = std::max(largest, largestChannelDifference(image, island.whole()));
    }
    std::printf("ratio %g: largest difference of a repainted frame from a whole one: %d\n", ratio, largest);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder> [ratio]\n", argv[0]);
        return 2;
    }
    qputenv("QT_SCALE_FACTOR", argc > 2 ? argv[2] : "2");
    QApplication app(argc, argv);
    QDir().mkpath(argv[1]);
    writeFrames(argv[1]);
    compareRepaints();
    return 0;
}
