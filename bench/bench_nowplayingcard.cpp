// The now-playing card on this machine, with fakes for everything outside it.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release && ninja -C build/bench bench_nowplayingcard
//   QT_QPA_PLATFORM=offscreen build/bench/bench/bench_nowplayingcard
//
// CardFrame/ratio: one frame of the playing card (440 wide, with its artwork, blurred backdrop,
// texts, buttons and progress bar) painted into an image at device pixel ratio 1 and 2, as every
// tick of its progress bar paints it. The backdrop is blurred once for the artwork before the
// loop; the counter `backdrops` shows how many times it was made in all (1 means never per frame).
// CardBackdrop/ratio: the backdrop made afresh, the cost paid once for each new artwork.
// IslandFrame/kind: one repaint of the expanded island over the playing card, through every layer
// (aura, shadow and body, content, outline), in processor time of the whole process: kind 0 the
// ring around the island that each frame of the aura's pulse repaints (15 a second), kind 1 the
// card's bars (20 a second). At the screen's device pixel ratio (QT_SCALE_FACTOR=2 for ratio 2).

#include "controllers/NowPlayingController.h"
#include "island/AnimatedBars.h"
#include "island/IslandChrome.h"
#include "island/HeroBackdrop.h"
#include "island/IslandView.h"
#include "island/NowPlayingHero.h"
#include "paint/Fonts.h"
#include "support/IslandTestServices.h"
#include "support/PartialRepaint.h"
#include "support/PlayingSnapshot.h"

#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

/// An album cover with some detail: a diagonal gradient under a few discs.
QImage artwork()
{
    QImage image(600, 600, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 600, 600);
    gradient.setColorAt(0, QColor(34, 90, 200));
    gradient.setColorAt(1, QColor(230, 80, 60));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        painter.setBrush(QColor::fromHsv(i * 55, 200, 240));
        painter.drawEllipse(QPointF(80 + i * 90, 300 + (i % 2 ? 120 : -120)), 70, 70);
    }
    return image;
}

struct PlayingCard : IslandModelFixture {
    ViewEnvironment environment = views();
    NowPlayingHero hero{environment};

    PlayingCard()
    {
        NowPlayingController& nowPlaying = model.nowPlaying();
        nowPlaying.artwork = artwork();
        nowPlaying.artworkToken = 1;
        nowPlaying.snapshot = playingSnapshot();
        hero.resize(440, hero.heightForWidth(440));
    }
};

QImage frameImage(const QWidget& widget, double ratio)
{
    QImage image((QSizeF(widget.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    return image;
}

void CardFrame(benchmark::State& state)
{
    const double ratio = double(state.range(0));
    PlayingCard card;
    QImage image = frameImage(card.hero, ratio);
    image.fill(Qt::black);
    card.hero.render(&image); // the backdrop is made here, once
    for (auto _ : state) {
        image.fill(Qt::black);
        card.hero.render(&image, {}, {}, QWidget::DrawChildren);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["backdrops"] = card.hero.backdrop().renderCount();
}
BENCHMARK(CardFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void CardBackdrop(benchmark::State& state)
{
    const double ratio = double(state.range(0));
    const QImage art = artwork();
    for (auto _ : state) {
        QImage backdrop = HeroBackdrop::render(art, true, QSizeF(440, 100), ratio);
        benchmark::DoNotOptimize(backdrop.constBits());
    }
}
BENCHMARK(CardBackdrop)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

/// The island expanded on the playing card, settled, the aura pulsing and the bars moving.
struct ExpandedOnCard : IslandModelFixture {
    IslandView view{views()};

    ExpandedOnCard()
    {
        model.nowPlaying().artwork = artwork();
        model.nowPlaying().artworkToken = 1;
        model.nowPlaying().snapshot = playingSnapshot();
        view.resize(model.metrics().panelSize.toSize());
        view.show();
        model.hoverEntered(true);
        scheduler.advance(2);
        QCoreApplication::processEvents();
    }

    /// What one frame of `kind` repaints: the pulse's ring or the card's bars.
    QRegion region(int kind) const
    {
        if (kind == 0)
            return view.chrome().glow().pulseRegion();
        const auto* hero = view.findChild<NowPlayingHero*>();
        const QRect bars = hero->bars().rect().toAlignedRect().adjusted(-1, -1, 1, 1);
        return QRegion(bars.translated(hero->mapTo(&view, QPoint())));
    }
};

// IslandFrame/kind: the region one frame repaints in the expanded island over the playing card,
// cleared and painted through every layer as the window repaints it, in processor time of the
// whole process (Qt blends large clipped areas on worker threads): kind 0 is a frame of the
// aura's pulse (the ring around the island), kind 1 a frame of the card's bars. At the screen's
// device pixel ratio: QT_SCALE_FACTOR=2 measures ratio 2.
void IslandFrame(benchmark::State& state)
{
    ExpandedOnCard island;
    const QRegion region = island.region(int(state.range(0)));
    const double ratio = island.view.devicePixelRatioF();
    QImage image((QSizeF(island.view.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    renderInto(image, island.view);
    for (auto _ : state) {
        renderInto(image, island.view, region);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["rects"] = region.rectCount();
    qint64 pixels = 0;
    for (const QRect& rect : region)
        pixels += qint64(rect.width()) * rect.height();
    state.counters["pixels"] = double(pixels);
}
BENCHMARK(IslandFrame)->Arg(0)->Arg(1)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Fonts::registerInter();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
