// The drawing kit's hot paths on this machine.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release && ninja -C build/bench bench_rendering
//   QT_QPA_PLATFORM=offscreen build/bench/bench/bench_rendering
//
// BlurQuarterScaleGlow: one Gaussian blur of a glow image at a quarter of its size (150 × 210
// pixels, σ 15 points = 3.75 pixels there), in colour (ARGB) and as the coverage mask that
// filled shapes are blurred as (Mask). GlowFrame/ratio: everything one frame of a resizing glow
// costs: an expanded island's glow shape (506 × 226, continuous corners 60, three-colour
// gradient) rendered, blurred with σ 15 and coloured. These run once per frame while a glow's
// size springs, so they must stay well under a millisecond.
// IslandShadow/ratio: the island's shadow (black 0.6, σ 22, offset 0/18) rendered afresh, and
// IslandShadowCached/ratio the same drawn from the cache into the 880 × 720 panel, at device
// pixel ratio 1 and 2. The cache's hits and misses are reported as counters.
// Symbol/Cached and Symbol/Uncached: one 16-point symbol image from the cache, and rendered from
// its drawing (the first paint of a name, size, weight, colour and ratio).

#include "paint/BlurCache.h"
#include "paint/BlurPainting.h"
#include "paint/BlurredImage.h"
#include "paint/GaussianBlur.h"
#include "paint/Gradients.h"
#include "paint/IslandShape.h"
#include "paint/RoundedShapes.h"
#include "paint/SymbolRegistry.h"

#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

QImage glowImage()
{
    QImage image(150, 210, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(255, 61, 154));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(12, 12, 126, 186), 30, 30);
    return image;
}

void BlurQuarterScaleGlow(benchmark::State& state)
{
    const QImage source = glowImage();
    for (auto _ : state) {
        QImage image = source.copy();
        gaussianBlur(image, 3.75);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BlurQuarterScaleGlow)->Unit(benchmark::kMicrosecond);

void BlurQuarterScaleGlowMask(benchmark::State& state)
{
    const QImage source = glowImage().convertToFormat(QImage::Format_Alpha8);
    for (auto _ : state) {
        QImage image = source.copy();
        gaussianBlur(image, 3.75);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BlurQuarterScaleGlowMask)->Name("BlurQuarterScaleGlow/Mask")->Unit(benchmark::kMicrosecond);

void GlowFrame(benchmark::State& state)
{
    const double dpr = double(state.range(0));
    const QRectF glow(187, 0, 506, 226);
    const QBrush gradient(leadingToTrailingGradient(glow, {QColor(0xFF, 0x3D, 0x9A), QColor(0xA2, 0x4B, 0xFF),
                                                            QColor(0x3D, 0xC9, 0xFF)}));
    const QPainterPath shape = continuousRoundedRect(glow, 60);
    for (auto _ : state) {
        const BlurredImage blurred = BlurredImage::fromFill(shape, gradient, 15, dpr);
        benchmark::DoNotOptimize(blurred.image.constBits());
    }
}
BENCHMARK(GlowFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

const QPainterPath& islandPath()
{
    static const QPainterPath path = IslandShape{11, 10}.path(QRectF(342, 0, 196, 32));
    return path;
}

void IslandShadow(benchmark::State& state)
{
    const double dpr = double(state.range(0));
    for (auto _ : state) {
        const BlurredImage shadow = BlurredImage::fromFill(islandPath(), QColor(0, 0, 0, 153), 22, dpr);
        benchmark::DoNotOptimize(shadow.image.constBits());
    }
}
BENCHMARK(IslandShadow)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void IslandShadowCached(benchmark::State& state)
{
    const double dpr = double(state.range(0));
    QImage panel((QSizeF(880, 720) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    panel.setDevicePixelRatio(dpr);
    panel.fill(Qt::transparent);
    BlurCache cache;
    QPainter painter(&panel);
    painter.setRenderHint(QPainter::Antialiasing);
    for (auto _ : state)
        paintShadow(painter, islandPath(), QColor(0, 0, 0, 153), 22, {0, 18}, &cache);
    state.counters["hits"] = cache.hits();
    state.counters["misses"] = cache.misses();
}
BENCHMARK(IslandShadowCached)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void SymbolCached(benchmark::State& state)
{
    SymbolRegistry registry;
    for (auto _ : state) {
        const QImage image = registry.image("speaker.wave.3.fill"_symbol, 16, Fonts::Weight::medium, Qt::white, 2);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["hits"] = registry.cacheHits();
    state.counters["misses"] = registry.cacheMisses();
}
BENCHMARK(SymbolCached)->Name("Symbol/Cached")->Unit(benchmark::kMicrosecond);

void SymbolUncached(benchmark::State& state)
{
    SymbolRegistry registry;
    for (auto _ : state) {
        registry.clearCache();
        const QImage image = registry.image("speaker.wave.3.fill"_symbol, 16, Fonts::Weight::medium, Qt::white, 2);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(SymbolUncached)->Name("Symbol/Uncached")->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
