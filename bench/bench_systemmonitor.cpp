// The system monitor's cost on this machine.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release && ninja -C build/bench bench_systemmonitor
//   build/bench/bench/bench_systemmonitor
//
// OneSample: the CPU time of one full sample (load, memory, graphics, sensors, network,
// volumes) against the running kernel. Target: under 0.5 ms on average, as it runs every second
// while the System facet is shown.
// CpuPerMinute: the process's CPU time per minute with the real timer, first while sampling, then
// after sampling stopped (target: nothing at all). QH_BENCH_SECONDS sets each phase's length
// (default 10 s); the figures are scaled to one minute.

#include "controllers/RandomSource.h"
#include "controllers/SystemMonitorController.h"
#include "core/QtScheduler.h"
#include "core/VirtualScheduler.h"
#include "platform/linux/HwmonSmcTransport.h"
#include "platform/linux/ProcSystemStats.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

double processCpuSeconds()
{
    timespec time {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

double runEventLoopFor(double seconds)
{
    const double before = processCpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    return processCpuSeconds() - before;
}

void OneSample(benchmark::State& state)
{
    VirtualScheduler scheduler;
    ProcSystemStats stats;
    HwmonSmcTransport sensors;
    StdRandomSource random;
    SystemMonitorController monitor(scheduler, stats, sensors, random);
    monitor.sample();
    for (auto _ : state) {
        monitor.sample();
        benchmark::DoNotOptimize(monitor.cpu());
    }
}
BENCHMARK(OneSample)->Unit(benchmark::kMicrosecond);

void CpuPerMinute(benchmark::State& state)
{
    const double phase = qEnvironmentVariableIsSet("QH_BENCH_SECONDS") ? qEnvironmentVariable("QH_BENCH_SECONDS").toDouble() : 10.0;
    QtScheduler scheduler;
    ProcSystemStats stats;
    HwmonSmcTransport sensors;
    StdRandomSource random;
    SystemMonitorController monitor(scheduler, stats, sensors, random);
    for (auto _ : state) {
        monitor.start();
        const double sampling = runEventLoopFor(phase);
        monitor.stop();
        const double hidden = runEventLoopFor(phase);
        state.counters["cpu_ms_per_min_sampling"] = sampling / phase * 60.0 * 1000.0;
        state.counters["cpu_ms_per_min_hidden"] = hidden / phase * 60.0 * 1000.0;
    }
}
BENCHMARK(CpuPerMinute)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
