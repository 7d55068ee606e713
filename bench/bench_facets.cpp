// The expanded island's facets on this machine.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release && ninja -C build/bench bench_facets
//   QT_QPA_PLATFORM=offscreen build/bench/bench/bench_facets
//
// FacetBuild/<facet>: a tab selected in the facet row until the island has laid it out: the card
// and the facet view made, their rows built and placed, the island's layout run. The lists are
// full: 30 clipboard entries (6 of them images), 40 tray images with their thumbnails, 50 notes.
// Selecting System also starts the monitor, which takes one sample of this machine at once.
// Closing the facet again is not counted.
// SystemFrame: one frame of the open System facet painted at device pixel ratio 2, the figures
// taken afresh from this machine before each frame (the sample itself is not counted).
// CpuOverTime: the process's CPU use, as a percentage of one core, with the real timers: first
// with the facet row closed (idle), then with the System facet open (sampling every second and
// easing its rings), then closed again. Target: at most 3 % while open, and back to the idle
// figure after. QH_BENCH_SECONDS sets each phase's length (default 20 s).

#include "controllers/ClipboardController.h"
#include "controllers/NoteController.h"
#include "controllers/ShelfController.h"
#include "controllers/SystemMonitorController.h"
#include "core/Animation.h"
#include "core/QtScheduler.h"
#include "facets/ConfigRow.h"
#include "facets/FacetView.h"
#include "model/IslandFacet.h"
#include "model/IslandModel.h"
#include "platform/linux/HwmonSmcTransport.h"
#include "platform/linux/ImageThumbnailer.h"
#include "platform/linux/ProcSystemStats.h"
#include "support/IslandTestServices.h"
#include "support/EncodedImage.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <optional>

namespace {

double processCpuSeconds()
{
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

void runEventLoopFor(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

QImage picture(int seed, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 200, 230));
    gradient.setColorAt(1, QColor::fromHsv((seed * 71 + 120) % 360, 160, 90));
    painter.fillRect(image.rect(), gradient);
    return image;
}

/// The island's facet row over this machine's monitor, real tray thumbnails and fakes for the
/// rest, hosted as the island hosts it (480 wide, its padding), with full lists.
struct FacetBench {
    TestSettings settings;
    QtScheduler scheduler;
    IslandTestServices fakes;
    ProcSystemStats systemStats;
    HwmonSmcTransport sensors;
    ImageThumbnailer thumbnailer;
    std::unique_ptr<IslandModel> model;
    FakeScreenProvider screens;
    FakeAutomationBackend automation;
    Published<std::optional<IslandFacet>> facet{std::nullopt};
    Subscription sampling;
    QWidget island;
    ConfigRow* row = nullptr;

    FacetBench()
    {
        settings.settings.quickNoteTimestamp = false;
        settings.settings.quickNoteSaveLocation = QStringLiteral("onmymac");
        IslandServices services = fakes.services();
        services.systemStats = &systemStats;
        services.sensors = &sensors;
        services.shelf.thumbnailer = &thumbnailer;
        model = std::make_unique<IslandModel>(settings.settings, scheduler, services);
        sampling = facet.subscribeLater(
            [this](const std::optional<IslandFacet>& open) { model->setSystemMonitoring(open == IslandFacet::system); });
        fill();
        island.resize(480, 720);
        auto* layout = new QVBoxLayout(&island);
        layout->setContentsMargins(20, 34, 20, 14);
        layout->setSpacing(8);
        row = new ConfigRow(environment(), facet, &island);
        layout->addWidget(row);
        layout->addStretch();
        island.show();
        QCoreApplication::processEvents();
    }
    ~FacetBench()
    {
        facet = std::nullopt;
        delete row;
        model.reset();
    }

    ViewEnvironment environment()
    {
        return ViewEnvironment{*model,
                               settings.settings,
                               scheduler,
                               fakes.pasteboard,
                               fakes.workspace,
                               fakes.revealer,
                               screens,
                               fakes.accessibilityTrust,
                               automation,
                               [] {}};
    }

    void fill()
    {
        runEventLoopFor(0.05); // the note controller takes its settings on the next turn

        ClipboardController& clipboard = model->clipboard();
        clipboard.configure(30, true, 0.8);
        for (int i = 0; i < 30; ++i) {
            ClipItem item{QUuid::createUuid(), ClipKind::text,
                          QStringLiteral("Entry %1: a line copied from somewhere, longer than the row is wide\n"
                                         "and a second line")
                              .arg(i),
                          std::nullopt, QDateTime::currentDateTimeUtc(), false};
            if (i % 5 == 0) {
                item.kind = ClipKind::image;
                item.text = QStringLiteral("Image");
                item.imagePNG = encodedImage(picture(i, 320, 200));
            }
            clipboard.insert(item);
        }

        ShelfController& shelf = model->shelf();
        QDir().mkpath(shelf.trayPath());
        for (int i = 0; i < 40; ++i)
            picture(i, 1200, 800).save(shelf.trayPath() + QStringLiteral("/photo %1.png").arg(i, 2, 10, QLatin1Char('0')));
        shelf.start();
        for (int wait = 0; wait < 200 && shelf.thumbnails().size() < 40; ++wait)
            runEventLoopFor(0.05);

        NoteController& notes = model->note();
        for (int i = 0; i < 50; ++i) {
            notes.draft = QStringLiteral("Note %1: call back about the invoice, then the train times").arg(i);
            notes.save();
        }
    }

    /// Opens `open`, or closes the row, and lets the island lay it out.
    void select(std::optional<IslandFacet> open)
    {
        facet = open;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    /// Closes the row and runs what the event loop has waiting (paints, deletions), as it would
    /// between two hovers.
    void closeAndDiscard()
    {
        select(std::nullopt);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};

/// Made once, after the application and gone before it.
std::unique_ptr<FacetBench> sharedBench;

FacetBench& bench()
{
    if (!sharedBench)
        sharedBench = std::make_unique<FacetBench>();
    return *sharedBench;
}

void FacetBuild(benchmark::State& state)
{
    AnimationSwitch::setAnimationsDisabled(true);
    const auto facet = IslandFacet(state.range(0));
    FacetBench& island = bench();
    for (auto _ : state) {
        island.select(facet);
        benchmark::DoNotOptimize(island.row->height());
        state.PauseTiming();
        island.closeAndDiscard();
        state.ResumeTiming();
    }
    state.counters["rows_height"] = [&] {
        island.select(facet);
        const double height = island.row->height();
        island.closeAndDiscard();
        return height;
    }();
}
BENCHMARK(FacetBuild)
    ->ArgName("facet")
    ->Arg(int(IslandFacet::system))
    ->Arg(int(IslandFacet::clipboard))
    ->Arg(int(IslandFacet::files))
    ->Arg(int(IslandFacet::note))
    ->Unit(benchmark::kMillisecond);

void SystemFrame(benchmark::State& state)
{
    AnimationSwitch::setAnimationsDisabled(true);
    FacetBench& island = bench();
    island.select(IslandFacet::system);
    FacetView* view = island.row->facetView();
    QImage frame(view->size() * 2, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    for (auto _ : state) {
        state.PauseTiming();
        island.model->system().sample();
        frame.fill(Qt::black);
        state.ResumeTiming();
        view->render(&frame, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["frame_w"] = view->width();
    state.counters["frame_h"] = view->height();
    island.closeAndDiscard();
}
BENCHMARK(SystemFrame)->Unit(benchmark::kMicrosecond);

void CpuOverTime(benchmark::State& state)
{
    AnimationSwitch::setAnimationsDisabled(false);
    const double phase =
        qEnvironmentVariableIsSet("QH_BENCH_SECONDS") ? qEnvironmentVariable("QH_BENCH_SECONDS").toDouble() : 20.0;
    FacetBench& island = bench();
    auto percentOver = [&] {
        const double before = processCpuSeconds();
        runEventLoopFor(phase);
        return (processCpuSeconds() - before) / phase * 100.0;
    };
    for (auto _ : state) {
        island.closeAndDiscard();
        runEventLoopFor(1.0); // earlier work settles
        state.counters["cpu_pct_idle"] = percentOver();
        island.select(IslandFacet::system);
        state.counters["cpu_pct_system_open"] = percentOver();
        state.counters["sampling_while_open"] = island.model->system().isSampling();
        island.closeAndDiscard();
        state.counters["sampling_after_close"] = island.model->system().isSampling();
        runEventLoopFor(1.0); // the card's last frames
        state.counters["cpu_pct_closed"] = percentOver();
    }
}
BENCHMARK(CpuOverTime)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sharedBench.reset();
    return 0;
}
