// One frame of the whole island view on this machine.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release && ninja -C build/bench bench_island
//   QT_QPA_PLATFORM=offscreen build/bench/bench/bench_island                     (ratio 1)
//   QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 build/bench/bench/bench_island   (ratio 2)
//
// The device pixel ratio is the screen's, as on a real screen of that ratio: the widgets draw
// for it (their blurs and cached images are made for it) into an image of that ratio. The
// benchmarks' names end in it.
// ExpandedFrame/ratio: the expanded island (aura, shadow, black body, content, outline) with a
// sweep running along its outline, the whole panel rendered into an image of its size,
// half-way through the sweep: every layer drawn everywhere, more than any frame on screen draws.
// ExpandedSweepFrame/ratio: frames of the same island as the window draws them: at 60 Hz the
// sweep runs, flares and starts again while the aura pulses, and each frame repaints only what
// the views asked to repaint (the region the window's own paint of the frame covered), cleared
// first as a translucent window's is, over five whole sweeps. Target: 4 ms at ratio 2.
// SweepBreakdown/ratio: the same frames, the main thread's time in ms a frame of each phase of the
// sweep (its line growing, flaring, none showing), each widget's paint over all frames, and each
// widget's paint in a frame of each phase ("grow.ChromeLayer").
// ExpandBlurCache: one expand from the collapsed island with an empty cache, frame by frame at
// 60 Hz over one second of virtual time, each frame rendered; reports the blur cache's hits and
// misses over it and their rate. While the island's size springs, the aura and the shadow are
// new shapes every frame and are blurred afresh without the cache ("movingFrames" counts those
// frames); the cache serves the frames where they hold still.
// ReopenWarm/ratio and ReopenAfterRelease/ratio: the first frame of opening the island again, a
// second after it closed (its caches still there) and once its caches were let go
// (`IslandModel::cacheReleaseDelay` after closing): the model's expansion, the new content's
// layout and the frame's paint, on the main thread. Target: released at most 16 ms more than
// warm. Also the slowest frame of the whole opening, and the bytes the blur cache holds while the
// island is open, once it closed and once its caches were let go.
// Run with --benchmark_repetitions=5 for medians. The frames' CPU time is the whole process's:
// Qt's raster engine hands large fills and scalings to worker threads.

#include "island/IslandChrome.h"
#include "island/IslandView.h"
#include "model/SettingsModel.h"
#include "paint/BlurCache.h"
#include "support/IslandTestServices.h"
#include "support/PartialRepaint.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <ctime>
#include <map>

namespace {
// A sweep lasts 1.06 s: one starts every 64 frames.
constexpr int sweepFrames = 64;

/// CPU time of the calling thread: the main thread's share of a frame.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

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

    QImage image;

    /// Renders `region` of the view (all of it when empty) into an image of the panel's size at
    /// the view's own device pixel ratio, cleared there first; the image is made once.
    const QImage& render(const QRegion& region = {})
    {
        const double ratio = view.devicePixelRatioF();
        const QSize pixels = (QSizeF(view.size()) * ratio).toSize();
        if (image.size() != pixels) {
            image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
        }
        renderInto(image, view, region);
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
    island.render();
    for (auto _ : state)
        benchmark::DoNotOptimize(island.render());
}

static void ExpandedSweepFrame(benchmark::State& state)
{
    Island island;
    island.expand();
    island.render();
    PaintedRegion painted(&island.view);
    int frame = 0;
    double area = 0;
    double mainThread = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (frame++ % sweepFrames == 0)
            island.fixture.model.reaction = AuraReaction(AuraReactionKind::sweep(QColor(120, 200, 255)));
        island.fixture.scheduler.advance(1.0 / 60);
        painted.region = QRegion();
        QCoreApplication::processEvents();
        const QRegion region = painted.region;
        for (const QRect& rect : region)
            area += double(rect.width()) * rect.height();
        state.ResumeTiming();
        const double start = threadCpuMs();
        if (!region.isEmpty())
            benchmark::DoNotOptimize(island.render(region));
        mainThread += threadCpuMs() - start;
    }
    // The process's CPU time is the benchmark's; the main thread's alone, in ms a frame.
    state.counters["mainThreadMs"] = mainThread / frame;
    // The share of the panel a frame repaints, on average.
    state.counters["panelShare"] = area / frame / (island.view.width() * island.view.height());
}

namespace {
/// Times each widget's own paint: from its paint event to the next one.
struct PaintTimes : QObject {
    std::map<QString, double> ms;
    QString current;
    double since = 0;
    PaintTimes() { qApp->installEventFilter(this); }
    ~PaintTimes() override { qApp->removeEventFilter(this); }
    void close()
    {
        if (!current.isEmpty())
            ms[current] += threadCpuMs() - since;
        current.clear();
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            close();
            current = watched->metaObject()->className();
            since = threadCpuMs();
        }
        return false;
    }
};
} // namespace

static void SweepBreakdown(benchmark::State& state)
{
    Island island;
    island.expand();
    island.render();
    PaintedRegion painted(&island.view);
    int frame = 0;
    std::map<QString, double> phaseMs;
    std::map<QString, int> phaseCount;
    std::map<QString, double> widgetMs;
    std::map<std::pair<QString, QString>, double> phaseWidgetMs;
    for (auto _ : state) {
        if (frame++ % sweepFrames == 0)
            island.fixture.model.reaction = AuraReaction(AuraReactionKind::sweep(QColor(120, 200, 255)));
        island.fixture.scheduler.advance(1.0 / 60);
        painted.region = QRegion();
        QCoreApplication::processEvents();
        const QRegion region = painted.region;
        const auto& r = island.view.chrome().flashes();
        const QString phase = r.sweepOpacity() <= 0 || r.sweepProgress() <= 0 ? "none"
                              : r.sweepScale() > 1                            ? "flare"
                                                                              : "grow";
        PaintTimes times;
        const double start = threadCpuMs();
        if (!region.isEmpty())
            benchmark::DoNotOptimize(island.render(region));
        times.close();
        phaseMs[phase] += threadCpuMs() - start;
        ++phaseCount[phase];
        for (auto& [name, ms] : times.ms) {
            widgetMs[name] += ms;
            phaseWidgetMs[{phase, name}] += ms;
        }
    }
    for (auto& [phase, ms] : phaseMs)
        state.counters[(phase + "Ms").toStdString()] = ms / phaseCount[phase];
    for (auto& [name, ms] : widgetMs)
        if (ms / frame > 0.05)
            state.counters[name.toStdString()] = ms / frame;
    // Each widget's share of a frame of a phase, where it is worth noting.
    for (auto& [key, ms] : phaseWidgetMs)
        if (ms / phaseCount[key.first] > 0.05)
            state.counters[(key.first + "." + key.second).toStdString()] = ms / phaseCount[key.first];
}

static void ExpandBlurCache(benchmark::State& state)
{
    int hits = 0, misses = 0, movingFrames = 0;
    for (auto _ : state) {
        Island island;
        island.render();
        BlurCache& cache = BlurCache::shared();
        cache.clear();
        cache.resetStatistics();
        island.fixture.model.hoverEntered(true);
        for (int frame = 0; frame < 60; ++frame) {
            island.fixture.scheduler.advance(1.0 / 60);
            if (island.view.frame().isMoving())
                ++movingFrames;
            island.render();
        }
        hits += cache.hits();
        misses += cache.misses();
    }
    state.counters["hits"] = hits;
    state.counters["misses"] = misses;
    state.counters["movingFrames"] = movingFrames;
    state.counters["hitRate"] = hits + misses ? double(hits) / (hits + misses) : 0;
}

namespace {
/// Frames at 60 Hz over `seconds`, each repainting what the views asked for; the slowest's time
/// on the main thread, in ms.
double runFrames(Island& island, PaintedRegion& painted, double seconds)
{
    double slowest = 0;
    for (int frame = 0; frame < int(seconds * 60); ++frame) {
        const double start = threadCpuMs();
        island.fixture.scheduler.advance(1.0 / 60);
        painted.region = QRegion();
        QCoreApplication::processEvents();
        if (!painted.region.isEmpty())
            island.render(painted.region);
        slowest = std::max(slowest, threadCpuMs() - start);
    }
    return slowest;
}

double megabytes(qint64 bytes) { return bytes / 1048576.0; }

/// Opens the island, closes it, waits `closedSeconds` and opens it again: the first frame of the
/// second opening is the iteration's time.
void reopen(benchmark::State& state, double closedSeconds)
{
    double slowest = 0, open = 0, closed = 0, waited = 0;
    int iterations = 0;
    for (auto _ : state) {
        Island island;
        island.render();
        PaintedRegion painted(&island.view);
        IslandModel& model = island.fixture.model;
        const double hoverDelay = island.fixture.settings.hoverDelay();
        model.hoverEntered(true);
        runFrames(island, painted, 2);
        open += megabytes(BlurCache::shared().byteCount());
        model.hoverChanged(false);
        runFrames(island, painted, 2);
        closed += megabytes(BlurCache::shared().byteCount());
        island.fixture.scheduler.advance(closedSeconds);
        waited += megabytes(BlurCache::shared().byteCount());

        model.hoverEntered(true);
        island.fixture.scheduler.advance(hoverDelay - 1.0 / 60);
        const double start = threadCpuMs();
        island.fixture.scheduler.advance(1.0 / 60);
        painted.region = QRegion();
        QCoreApplication::processEvents();
        island.render(painted.region);
        state.SetIterationTime((threadCpuMs() - start) / 1000);
        slowest += runFrames(island, painted, 1.5);
        ++iterations;
    }
    state.counters["slowestFrameMs"] = slowest / iterations;
    state.counters["blurCacheMBOpen"] = open / iterations;
    state.counters["blurCacheMBClosed"] = closed / iterations;
    state.counters["blurCacheMBWaited"] = waited / iterations;
}
} // namespace

static void ReopenWarm(benchmark::State& state) { reopen(state, 1); }

static void ReopenAfterRelease(benchmark::State& state) { reopen(state, IslandModel::cacheReleaseDelay + 1); }

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Named after the ratio the screen gives the widgets.
    const auto named = [](const char* name) {
        return QStringLiteral("%1/%2").arg(QLatin1String(name)).arg(qApp->devicePixelRatio()).toStdString();
    };
    benchmark::RegisterBenchmark(named("ExpandedFrame").c_str(), ExpandedFrame)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime();
    // Five whole sweeps: a frame of a growing line costs less than one of a flare.
    benchmark::RegisterBenchmark(named("ExpandedSweepFrame").c_str(), ExpandedSweepFrame)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5 * sweepFrames)
        ->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark(named("SweepBreakdown").c_str(), SweepBreakdown)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10 * sweepFrames);
    benchmark::RegisterBenchmark(named("ExpandBlurCache").c_str(), ExpandBlurCache)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark(named("ReopenWarm").c_str(), ReopenWarm)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(10);
    benchmark::RegisterBenchmark(named("ReopenAfterRelease").c_str(), ReopenAfterRelease)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(10);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
