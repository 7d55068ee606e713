// One frame of the whole island view on this machine.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release && ninja -C build/bench bench_island
//   QT_QPA_PLATFORM=offscreen build/bench/bench/bench_island
//
// ExpandedFrame/ratio: the expanded island (aura, shadow, black body, content, outline) with a
// sweep running along its outline, rendered into an image of the panel's size at device pixel
// ratio 1 and 2, half-way through the sweep. Target: 4 ms at ratio 2.
// ExpandBlurCache: one expand from the collapsed island, frame by frame at 60 Hz over one second
// of virtual time, each frame rendered; reports the blur cache's hits and misses over it and
// their rate. Run with --benchmark_repetitions=5 for medians.

#include "island/BlurCache.h"
#include "island/IslandView.h"
#include "support/IslandTestServices.h"

#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {
struct Island {
    IslandModelFixture fixture;
    IslandView view{fixture.views()};

    Island()
    {
        view.resize(fixture.model.metrics().panelSize.toSize());
        view.show();
        fixture.scheduler.advance(0.1);
    }

    void expand()
    {
        fixture.model.hoverEntered(true);
        for (int frame = 0; frame < 120; ++frame)
            fixture.scheduler.advance(1.0 / 60);
    }

    QImage render(double ratio)
    {
        QImage image((QSizeF(view.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        view.render(&painter, {}, {}, QWidget::DrawChildren);
        return image;
    }
};
} // namespace

static void ExpandedFrame(benchmark::State& state)
{
    Island island;
    island.expand();
    island.fixture.model.reaction = AuraReaction(AuraReactionKind::sweep(QColor(120, 200, 255)));
    island.fixture.scheduler.advance(0.4);
    const double ratio = static_cast<double>(state.range(0));
    island.render(ratio);
    for (auto _ : state)
        benchmark::DoNotOptimize(island.render(ratio));
}
BENCHMARK(ExpandedFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

static void ExpandBlurCache(benchmark::State& state)
{
    const double ratio = static_cast<double>(state.range(0));
    int hits = 0, misses = 0;
    for (auto _ : state) {
        Island island;
        island.render(ratio);
        BlurCache& cache = BlurCache::shared();
        const int hits0 = cache.hits(), misses0 = cache.misses();
        island.fixture.model.hoverEntered(true);
        for (int frame = 0; frame < 60; ++frame) {
            island.fixture.scheduler.advance(1.0 / 60);
            island.render(ratio);
        }
        hits += cache.hits() - hits0;
        misses += cache.misses() - misses0;
    }
    state.counters["hits"] = hits;
    state.counters["misses"] = misses;
    state.counters["hitRate"] = hits + misses ? double(hits) / (hits + misses) : 0;
}
BENCHMARK(ExpandBlurCache)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
