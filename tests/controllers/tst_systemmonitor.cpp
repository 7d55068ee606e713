/*
 * Checks SystemMonitorController, which samples processor load, memory, GPU load, processor
 * temperature, fan speed, download rate and mounted volumes on a one-second VirtualScheduler
 * timer. When no reading comes, GPU load, temperature and fan speed drift as placeholders. Most
 * tests use a Rig of fakes: FakeSystemStats supplies counters and volume lists, FakeSmcTransport
 * the sensors, and ScriptedRandomSource the drift steps. Every figure can therefore be predicted,
 * and time moves only when a test calls advance. The last tests put ProcSystemStats and
 * HwmonSmcTransport over SysFixture trees of /proc and /sys, and one runs against this machine
 * with range checks only.
 */
#include "controllers/SystemMonitorController.h"
#include "core/VirtualScheduler.h"
#include "platform/fake/FakeSmcTransport.h"
#include "platform/fake/FakeSystemStats.h"
#include "platform/linux/HwmonSmcTransport.h"
#include "platform/linux/ProcSystemStats.h"
#include "support/SmcBytes.h"
#include "support/SysFixture.h"
#include "support/ThisMachine.h"

#include <QtTest>

#include <deque>

namespace {

/// Draws scripted steps in order; once the script runs out it draws the low end.
class ScriptedRandomSource : public RandomSource {
public:
    // Steps still to hand out, taken from the front.
    std::deque<int> steps;
    // Every range asked for, in order, so tests can see which figures drew a step and in what
    // order.
    QList<QPair<int, int>> ranges;

    int uniform(int low, int high) override
    {
        ranges.append({low, high});
        if (steps.empty())
            return low;
        const int step = steps.front();
        steps.pop_front();
        // Steps outside the range are clamped, so a script of extremes still gives values the
        // controller could have drawn.
        return std::clamp(step, low, high);
    }
};

// A volume with a quarter of its bytes free; the default total of 10^9 bytes shows as 1 GB.
MountedVolume volume(const QString& path, const QString& name, bool internal, uint64_t total = 1'000'000'000)
{
    MountedVolume v;
    v.path = path;
    v.name = name;
    v.totalBytes = total;
    v.availableBytes = total / 4;
    v.isInternal = internal;
    return v;
}

/// One controller over fakes, with everything a test touches.
struct Rig {
    VirtualScheduler scheduler;
    FakeSystemStats stats;
    FakeSmcTransport sensors;
    ScriptedRandomSource random;
    std::unique_ptr<SystemMonitorController> monitor;

    // Connection 0 makes the sensor transport fail to open. Tests get placeholder temperatures and
    // fans unless they set a connection first.
    Rig() { sensors.connection = 0; }
    // Built on request so a test can set up the fakes first, because construction already reads
    // chip, cores and volumes.
    SystemMonitorController& make()
    {
        monitor = std::make_unique<SystemMonitorController>(scheduler, stats, sensors, random);
        return *monitor;
    }
};

} // namespace

class SystemMonitorTest : public QObject {
    Q_OBJECT
private slots:
    // Before any sample the figures are fixed placeholders flagged as not measured, while chip,
    // cores and volumes are already read. No timer is set until start.
    void startsWithPlaceholdersChipAndVolumes()
    {
        Rig rig;
        rig.stats.chip = QStringLiteral("AMD EPYC 7B13");
        rig.stats.processors = 6;
        rig.stats.volumes = QList<MountedVolume>{volume("/", "root", true)};
        auto& monitor = rig.make();
        QCOMPARE(monitor.cpu(), 18);
        QCOMPARE(monitor.gpu(), 22);
        QCOMPARE(monitor.ram(), 55);
        QCOMPARE(monitor.cpuTemp(), 54);
        QCOMPARE(monitor.fanL(), 2360);
        QCOMPARE(monitor.cpuHistory(), QList<int>(24, 18));
        QCOMPARE(monitor.netDown(), 0.0);
        QCOMPARE(monitor.chip(), QStringLiteral("AMD EPYC 7B13"));
        QCOMPARE(monitor.cores(), 6);
        QCOMPARE(monitor.volumes().size(), 1);
        QVERIFY(!monitor.gpuMeasured() && !monitor.cpuTempMeasured() && !monitor.fanMeasured());
        QVERIFY(!monitor.isSampling());
        QCOMPARE(rig.scheduler.pendingCount(), 0);
    }

    // With no chip name from the stats, the fallback name is used.
    void chipWithoutNameIsTheFallback()
    {
        Rig rig;
        QCOMPARE(rig.make().chip(), QStringLiteral("Apple Silicon"));
    }

    // Load is the busy share of the counter growth between two samples, where busy is user + nice
    // + system and the total adds idle. After 100 0 100 800, the row 150 0 150 900 adds 100 busy
    // out of 200, giving 50. If the total doesn't grow, or falls, the old value stays. If idle
    // falls while busy grows, busy (100) exceeds the total growth (50) and the load comes out as
    // 100.
    void processorLoad_data()
    {
        QTest::addColumn<QList<quint64>>("second"); // user nice system idle, after 100 0 100 800
        QTest::addColumn<int>("expected");        // -1: cpu keeps its value
        QTest::newRow("half busy") << QList<quint64>{150, 0, 150, 900} << 50;
        QTest::newRow("nice counts as busy") << QList<quint64>{100, 30, 100, 870} << 30;
        QTest::newRow("rounded half away from zero") << QList<quint64>{100, 0, 101, 807} << 13; // 1/8 = 12.5
        QTest::newRow("idle") << QList<quint64>{100, 0, 100, 900} << 0;
        QTest::newRow("totals unchanged") << QList<quint64>{100, 0, 100, 800} << -1;
        QTest::newRow("counters went backwards") << QList<quint64>{90, 0, 100, 700} << -1;
        QTest::newRow("idle dropped, busy grew") << QList<quint64>{200, 0, 100, 750} << 100;
    }
    void processorLoad()
    {
        QFETCH(QList<quint64>, second);
        QFETCH(int, expected);
        Rig rig;
        rig.stats.cpu = CpuTimes{100, 0, 100, 800};
        auto& monitor = rig.make();
        monitor.sample();
        // The first sample's 200 busy of 1000 gives 20.
        QCOMPARE(monitor.cpu(), 20); // the first load is the average since boot
        rig.stats.cpu = CpuTimes{second[0], second[1], second[2], second[3]};
        monitor.sample();
        QCOMPARE(monitor.cpu(), expected < 0 ? 20 : expected);
        // Every sample shifts the 24-long history, even one that keeps the old load. Position 22
        // therefore holds the first sample and the last position holds the current load.
        QCOMPARE(monitor.cpuHistory().size(), 24);
        QCOMPARE(monitor.cpuHistory().last(), monitor.cpu());
        QCOMPARE(monitor.cpuHistory().at(22), 20);
    }

    void failedReadingsKeepLoadAndMemory()
    {
        // The default fake reports nothing, so the first sample keeps the placeholders and their
        // not-measured flags.
        Rig rig;
        auto& monitor = rig.make();
        monitor.sample();
        QCOMPARE(monitor.cpu(), 18);
        QCOMPARE(monitor.ram(), 55);
        QCOMPARE(monitor.cpuHistory(), QList<int>(24, 18));
        QVERIFY(!monitor.cpuMeasured() && !monitor.ramMeasured()); // still the placeholders
        // Zero figures count as a failed memory reading.
        rig.stats.memoryFigures = MemoryFigures{0, 0};
        monitor.sample();
        QCOMPARE(monitor.ram(), 55);
        QVERIFY(!monitor.ramMeasured());
        // 3000 against 8000 is 37.5%, and that rounds to 38.
        rig.stats.memoryFigures = MemoryFigures{3'000, 8'000};
        monitor.sample();
        QCOMPARE(monitor.ram(), 38); // 37.5 rounds up
        QVERIFY(monitor.ramMeasured());
        // A failed reading keeps the last one, which is still a reading.
        rig.stats.memoryFigures = MemoryFigures{0, 0};
        monitor.sample();
        QCOMPARE(monitor.ram(), 38);
        QVERIFY(monitor.ramMeasured());
    }

    void aTemperatureIsRecentForFiveSecondsAfterItWasRead()
    {
        // A reading stays recent for less than five seconds. Read at start (time 0), it is still
        // recent at 4.99 and gone at 5, though the monitor stopped at 1 and the sample at 1 found
        // no reading. No timer is left behind to expire it.
        Rig rig;
        rig.sensors.connection = 7;
        rig.sensors.setKey(fourCharCode("TC0P"), kSp78, sp78(80));
        auto& monitor = rig.make();
        QVERIFY(!monitor.recentCpuTemp());
        monitor.start();
        QCOMPARE(monitor.recentCpuTemp().value_or(-1), 80);
        // A sample without a reading leaves the last one, taken a second ago, as recent.
        rig.sensors.keys.clear();
        rig.scheduler.advance(1);
        QVERIFY(!monitor.cpuTempMeasured());
        QCOMPARE(monitor.recentCpuTemp().value_or(-1), 80);
        monitor.stop();
        rig.scheduler.advance(3.99);
        QCOMPARE(monitor.recentCpuTemp().value_or(-1), 80);
        rig.scheduler.advance(0.01);
        QVERIFY(!monitor.recentCpuTemp());
        QCOMPARE(rig.scheduler.pendingCount(), 0);
    }

    // Real readings skip the random source. GPU load is clamped to 0..100, temperature is rounded
    // (61.5 to 62), and fan speed is kept to the unit.
    void realReadingsAreClampedRoundedAndMarked()
    {
        Rig rig;
        rig.sensors.connection = 7;
        rig.sensors.setKey(fourCharCode("TC0P"), kSp78, sp78(61.5));
        rig.sensors.setKey(fourCharCode("F0Ac"), kFpe2, fpe2(2105));
        rig.stats.gpu = 130;
        auto& monitor = rig.make();
        monitor.sample();
        QCOMPARE(monitor.gpu(), 100);
        QCOMPARE(monitor.cpuTemp(), 62);
        QCOMPARE(monitor.fanL(), 2105); // real readings are not rounded to tens
        QVERIFY(monitor.gpuMeasured() && monitor.cpuTempMeasured() && monitor.fanMeasured());
        QVERIFY(rig.random.ranges.isEmpty());
        rig.stats.gpu = -5;
        monitor.sample();
        QCOMPARE(monitor.gpu(), 0);
    }

    // The callback reads cpuTempMeasured and must see the flag that belongs to the value it was
    // handed. The second sample has no reading, so the placeholder drifts by the low end of its
    // range (80 to 78). The value therefore still changes, and two calls are seen.
    void measuredFlagIsCurrentWhenTheFigureIsTold()
    {
        Rig rig;
        rig.sensors.connection = 7;
        rig.sensors.setKey(fourCharCode("TC0P"), kSp78, sp78(80));
        auto& monitor = rig.make();
        QList<QPair<int, bool>> seen;
        auto subscription = monitor.cpuTemp.subscribeLater([&](int t) { seen.append({t, monitor.cpuTempMeasured()}); });
        monitor.sample();
        rig.sensors.keys.clear();
        monitor.sample();
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[0], qMakePair(80, true));
        QCOMPARE(seen[1].second, false);
    }

    // Each placeholder sample draws gpu, temperature and fan steps, in that order, from ±6, ±2 and
    // ±90. From 22, 54 and 2360, steps of 6, 2 and 90 give 28, 56 and 2450. The fan is floored to
    // tens, so +7 gives 2367, floored to 2360, and -1 gives 2359, floored to 2350.
    void placeholdersDriftInStepsWithinBounds_data()
    {
        QTest::addColumn<int>("gpuStep");
        QTest::addColumn<int>("tempStep");
        QTest::addColumn<int>("fanStep");
        QTest::addColumn<int>("gpu");
        QTest::addColumn<int>("temp");
        QTest::addColumn<int>("fan");
        QTest::newRow("up") << 6 << 2 << 90 << 28 << 56 << 2450;
        QTest::newRow("down") << -6 << -2 << -90 << 16 << 52 << 2270;
        QTest::newRow("fan floored to tens") << 0 << 0 << 7 << 22 << 54 << 2360;
        QTest::newRow("fan floored down") << 0 << 0 << -1 << 22 << 54 << 2350;
    }
    void placeholdersDriftInStepsWithinBounds()
    {
        QFETCH(int, gpuStep);
        QFETCH(int, tempStep);
        QFETCH(int, fanStep);
        Rig rig;
        rig.random.steps = {gpuStep, tempStep, fanStep};
        auto& monitor = rig.make();
        monitor.sample();
        QCOMPARE(rig.random.ranges, (QList<QPair<int, int>>{{-6, 6}, {-2, 2}, {-90, 90}}));
        QTEST(monitor.gpu(), "gpu");
        QTEST(monitor.cpuTemp(), "temp");
        QTEST(monitor.fanL(), "fan");
    }

    // Drift starts from the last real reading and is held to gpu 2..92, temperature 44..82 and fan
    // 1800..4300.
    void driftStopsAtItsBounds()
    {
        Rig rig;
        rig.sensors.connection = 7;
        rig.sensors.setKey(fourCharCode("F0Ac"), kFpe2, fpe2(4295));
        rig.sensors.setKey(fourCharCode("TC0P"), kSp78, sp78(81));
        rig.stats.gpu = 90;
        auto& monitor = rig.make();
        monitor.sample();
        QCOMPARE(monitor.fanL(), 4295);
        rig.sensors.keys.clear();
        rig.stats.gpu.reset();
        rig.random.steps = {6, 2, 10}; // 96 → 92, 83 → 82, 4305 → 4300
        monitor.sample();
        QCOMPARE(monitor.gpu(), 92);
        QCOMPARE(monitor.cpuTemp(), 82);
        QCOMPARE(monitor.fanL(), 4300);

        // A low real reading sets up the same check at the lower bounds.
        rig.sensors.setKey(fourCharCode("F0Ac"), kFpe2, fpe2(1805));
        rig.sensors.setKey(fourCharCode("TC0P"), kSp78, sp78(45));
        rig.stats.gpu = 3;
        monitor.sample();
        rig.sensors.keys.clear();
        rig.stats.gpu.reset();
        rig.random.steps = {-6, -2, -10}; // -3 → 2, 43 → 44, 1795 → 1800
        monitor.sample();
        QCOMPARE(monitor.gpu(), 2);
        QCOMPARE(monitor.cpuTemp(), 44);
        QCOMPARE(monitor.fanL(), 1800);
    }

    void longWalkStaysInBoundsInVirtualTime()
    {
        Rig rig;
        // A script of extremes in a fixed pseudo-random order.
        uint32_t seed = 12345;
        // 1800 steps, three per sample for 600 samples, come from a linear congruential generator.
        // Each falls in -90..90, and the source clamps it to the range asked for.
        for (int i = 0; i < 3 * 600; ++i) {
            seed = seed * 1103515245 + 12345;
            rig.random.steps.push_back(int(seed >> 16) % 181 - 90);
        }
        auto& monitor = rig.make();
        int previousGpu = monitor.gpu(), previousTemp = monitor.cpuTemp(), previousFan = monitor.fanL();
        int samples = 0;
        // Each call checks that every figure is within its bounds and that gpu and temperature
        // moved by at most one step. The fan must move by under 100 and stay a multiple of ten.
        auto subscription = monitor.fanL.subscribeLater([&](int fan) {
            ++samples;
            QVERIFY(monitor.gpu() >= 2 && monitor.gpu() <= 92);
            QVERIFY(std::abs(monitor.gpu() - previousGpu) <= 6);
            QVERIFY(monitor.cpuTemp() >= 44 && monitor.cpuTemp() <= 82);
            QVERIFY(std::abs(monitor.cpuTemp() - previousTemp) <= 2);
            QVERIFY(fan >= 1800 && fan <= 4300);
            QCOMPARE(fan % 10, 0);
            QVERIFY(std::abs(fan - previousFan) < 100);
            previousGpu = monitor.gpu();
            previousTemp = monitor.cpuTemp();
            previousFan = fan;
        });
        // One sample at start and one each second up to 599 make 600.
        monitor.start();
        rig.scheduler.advance(599.5);
        QCOMPARE(samples, 600);
    }

    // volumeReads counts samples, since each sample lists the volumes once. start samples at once
    // and sets a single repeating timer that first fires after a full second; a second start does
    // neither.
    void startSamplesOnceThenEverySecond()
    {
        Rig rig;
        auto& monitor = rig.make();
        const int atCreation = rig.stats.volumeReads;
        QSignalSpy changes(&monitor, &ObservableObject::changed);
        monitor.start();
        QCOMPARE(rig.stats.volumeReads, atCreation + 1);
        monitor.start(); // no extra sample, no second timer
        QCOMPARE(rig.stats.volumeReads, atCreation + 1);
        QCOMPARE(rig.scheduler.pendingCount(), 1);
        rig.scheduler.advance(0.999);
        QCOMPARE(rig.stats.volumeReads, atCreation + 1);
        rig.scheduler.advance(0.001);
        QCOMPARE(rig.stats.volumeReads, atCreation + 2);
        rig.scheduler.advance(3);
        QCOMPARE(rig.stats.volumeReads, atCreation + 5);

        // Stopping twice is harmless. Afterwards, passing time causes no reads, no change signals,
        // no history entries and no pending timer.
        monitor.stop();
        monitor.stop();
        QVERIFY(!monitor.isSampling());
        changes.clear();
        const QList<int> history = monitor.cpuHistory();
        rig.scheduler.advance(60);
        QCOMPARE(rig.stats.volumeReads, atCreation + 5); // no work at all while not sampling
        QCOMPARE(changes.count(), 0);
        QCOMPARE(monitor.cpuHistory(), history);
        QCOMPARE(rig.scheduler.pendingCount(), 0);
    }

    // Destroying a started monitor must leave the scheduler with nothing to run.
    void timerDoesNothingOnceTheMonitorIsGone()
    {
        Rig rig;
        rig.make().start();
        rig.monitor.reset();
        rig.scheduler.advance(5);
        QCOMPARE(rig.scheduler.pendingCount(), 0);
    }

    // The rate is the growth in received bytes per second, in millions, so 10'000'000 to
    // 12'500'000 in one second gives 2.5. One reading alone gives no rate, so the first start
    // keeps the placeholder 0.
    void downloadRateFromTheSecondReading()
    {
        Rig rig;
        rig.stats.received = 10'000'000;
        auto& monitor = rig.make();
        monitor.start();
        QCOMPARE(monitor.netDown(), 0.0);
        QVERIFY(!monitor.netDownMeasured()); // the placeholder: no rate from one reading
        rig.stats.received = 12'500'000;
        rig.scheduler.advance(1);
        QCOMPARE(monitor.netDown(), 2.5);
        QVERIFY(monitor.netDownMeasured());

        // A counter that wrapped or was reset skips one rate and keeps the old one.
        rig.stats.received = 1'000'000;
        rig.scheduler.advance(1);
        QCOMPARE(monitor.netDown(), 2.5);
        rig.stats.received = 1'500'000;
        rig.scheduler.advance(1);
        QCOMPARE(monitor.netDown(), 0.5);

        // A failed listing counts as 0 and so does the baseline after it.
        rig.stats.received = 0;
        // 0 after 1'500'000 is a fall, so the rate stays 0.5, and 9'000'000 over the 0 baseline
        // gives no rate either.
        rig.scheduler.advance(1);
        rig.stats.received = 9'000'000;
        rig.scheduler.advance(1);
        QCOMPARE(monitor.netDown(), 0.5);

        // After a pause the rate covers the whole pause.
        monitor.stop();
        rig.scheduler.advance(10);
        rig.stats.received = 19'000'000;
        monitor.start();
        // The last sample was 10 seconds earlier and 10'000'000 bytes came in since, giving 1.0.
        QCOMPARE(monitor.netDown(), 1.0);
    }

    // Disk images and volumes of zero bytes are left out. A volume without a name shows its last
    // path component, and one without a free figure shows 0 free. Sizes are in units of 10^9
    // bytes, and the id is the mount path.
    void volumesSortedAndPublishedOnlyWhenChanged()
    {
        Rig rig;
        MountedVolume image = volume("/mnt/image", "image", true);
        image.isDiskImage = true;
        MountedVolume empty = volume("/mnt/empty", "empty", true, 0);
        MountedVolume unnamed = volume("/media/anna/STICK", "", false);
        unnamed.name.reset();
        unnamed.availableBytes.reset();
        unnamed.isInternal.reset();
        rig.stats.volumes = QList<MountedVolume>{volume("/mnt/b", "b", false), image, volume("/", "Z", true),
                                                 volume("/mnt/a", "A", false), empty, unnamed};
        auto& monitor = rig.make();
        QStringList names;
        for (const VolumeInfo& v : monitor.volumes())
            names << v.name;
        // Internal first (a volume that doesn't say counts as internal), then upper before lower case.
        QCOMPARE(names, (QStringList{"STICK", "Z", "A", "b"}));
        QCOMPARE(monitor.volumes().at(0).freeGB, 0.0);
        QCOMPARE(monitor.volumes().at(1).totalGB, 1.0);
        QCOMPARE(monitor.volumes().at(1).freeGB, 0.25);
        QCOMPARE(monitor.volumes().at(1).id, QStringLiteral("/"));

        // A sample that lists the same volumes publishes nothing, while a change to one field of
        // one volume publishes once.
        int published = 0;
        auto subscription = monitor.volumes.subscribeLater([&](const QList<VolumeInfo>&) { ++published; });
        monitor.sample();
        QCOMPARE(published, 0);
        (*rig.stats.volumes)[0].availableBytes = 1;
        monitor.sample();
        QCOMPARE(published, 1);
        rig.stats.volumes.reset(); // the mount table can't be read: the list stays
        monitor.sample();
        QCOMPARE(published, 1);
        QCOMPARE(monitor.volumes().size(), 4);
    }

    // The root path is its own component, and a trailing slash is ignored.
    void lastPathComponent_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("component");
        QTest::newRow("root") << "/" << "/";
        QTest::newRow("nested") << "/run/media/anna/My Disk" << "My Disk";
        QTest::newRow("trailing slash") << "/home/" << "home";
    }
    void lastPathComponent()
    {
        QFETCH(QString, path);
        QTEST(SystemMonitorController::lastPathComponent(path), "component");
    }

    // ---- the whole monitor over fixture trees of /proc and /sys ----

    void fixtureTreeGivesKnownFigures()
    {
        // The tree's numbers give round figures: 2000 busy of 10000 gives 20% load, and 6'000'000
        // of 8'000'000 kB in use gives 75% memory.
        SysFixture sys;
        sys.write("/proc/stat", "cpu  1000 0 1000 8000 0 0 0 0 0 0\n");
        sys.write("/proc/meminfo", "MemTotal:        8000000 kB\nMemAvailable:    2000000 kB\n");
        // Only eth0 counts toward download; the lo line is left out.
        sys.write("/proc/net/dev", "Inter-|\n face |\n    lo: 999999 0\n  eth0: 4000000 10 0 0\n");
        sys.write("/sys/class/net/lo/flags", "0x9\n");
        sys.write("/proc/cpuinfo", "model name\t: Intel(R) Core(TM) i7-8650U CPU @ 1.90GHz\n");
        sys.write("/sys/devices/system/cpu/online", "0-7\n");
        // Only the ext4 root of these mounts is listed. The squashfs, nfs4 and tmpfs mounts are
        // left out even though their mount points exist.
        sys.write("/proc/self/mountinfo", "21 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
                                          "22 1 7:3 / /snap/x/1 ro - squashfs /dev/loop3 ro\n"
                                          "23 1 0:60 / /mnt/nas rw - nfs4 nas:/share rw\n"
                                          "24 1 0:24 / /tmp rw - tmpfs tmpfs rw\n");
        sys.makeDirectory("/snap/x/1");
        sys.makeDirectory("/mnt/nas");
        sys.makeDirectory("/tmp");
        sys.write("/sys/class/hwmon/hwmon0/name", "coretemp\n");
        sys.write("/sys/class/hwmon/hwmon0/temp1_label", "Package id 0\n");
        sys.write("/sys/class/hwmon/hwmon0/temp1_input", "47500\n");
        sys.write("/sys/class/hwmon/hwmon1/name", "thinkpad\n");
        sys.write("/sys/class/hwmon/hwmon1/fan1_input", "2100\n");
        sys.write("/sys/class/drm/card0/device/gpu_busy_percent", "14\n");

        VirtualScheduler scheduler;
        // Every mount reports 500'000 blocks of 4096 bytes with 125'000 free, which is 2.048 total
        // and 0.512 free in units of 10^9 bytes.
        ProcSystemStats stats{SysRoot(sys.root()), [](const QString&) {
                                  return std::optional(ProcSystemStats::FilesystemSpace{500'000, 125'000, 4096});
                              }};
        HwmonSmcTransport sensors{SysRoot(sys.root())};
        ScriptedRandomSource random;
        SystemMonitorController monitor(scheduler, stats, sensors, random);
        QCOMPARE(monitor.chip(), QStringLiteral("Intel(R) Core(TM) i7-8650U CPU @ 1.90GHz"));
        // online reads 0-7, which is eight processors.
        QCOMPARE(monitor.cores(), 8);
        QCOMPARE(monitor.volumes().size(), 1);
        QCOMPARE(monitor.volumes().at(0), (VolumeInfo{"/", "/", 2.048, 0.512, true}));

        monitor.start();
        QCOMPARE(monitor.cpu(), 20);
        QCOMPARE(monitor.ram(), 75);
        QCOMPARE(monitor.gpu(), 14);
        QCOMPARE(monitor.cpuTemp(), 48); // 47.5 rounds away from zero
        QCOMPARE(monitor.fanL(), 2100);
        QVERIFY(monitor.gpuMeasured() && monitor.cpuTempMeasured() && monitor.fanMeasured());

        // The counters grow by 600 busy and 400 idle and eth0 by 3'000'000 bytes, and the card now
        // reports that it is suspended.
        sys.write("/proc/stat", "cpu  1300 100 1200 8400 0 0 0 0 0 0\n"); // 600 busy of 1000
        sys.write("/proc/net/dev", "Inter-|\n face |\n    lo: 9999999 0\n  eth0: 7000000 10 0 0\n");
        sys.write("/sys/class/hwmon/hwmon0/temp1_input", "52000\n");
        sys.write("/sys/class/drm/card0/device/power/runtime_status", "suspended\n");
        scheduler.advance(1);
        QCOMPARE(monitor.cpu(), 60);
        QCOMPARE(monitor.netDown(), 3.0);
        QCOMPARE(monitor.cpuTemp(), 52);
        QVERIFY(!monitor.gpuMeasured()); // the sleeping card was not asked
        // With the card asleep, GPU load drifts as a placeholder, one step of at most 6 from 14.
        QVERIFY(monitor.gpu() >= 8 && monitor.gpu() <= 20);

        sys.write("/proc/stat", "cpu  10 0 10 80\n"); // counters went backwards
        scheduler.advance(1);
        QCOMPARE(monitor.cpu(), 60);
        // The backwards sample repeats 60 in the history rather than leaving a gap.
        QCOMPARE(monitor.cpuHistory().mid(21), (QList<int>{20, 60, 60}));
    }

    // An empty tree has no mounts and no sensors. Three samples, at 0, 1 and 2 seconds, each draw
    // three placeholder steps, which makes nine ranges, and load keeps its placeholder 18.
    void noSensorsAnywhereMeansPlaceholders()
    {
        SysFixture sys;
        VirtualScheduler scheduler;
        ProcSystemStats stats{SysRoot(sys.root())};
        HwmonSmcTransport sensors{SysRoot(sys.root())};
        ScriptedRandomSource random;
        SystemMonitorController monitor(scheduler, stats, sensors, random);
        QCOMPARE(monitor.volumes(), QList<VolumeInfo>());
        monitor.start();
        scheduler.advance(2);
        QVERIFY(!monitor.gpuMeasured() && !monitor.cpuTempMeasured() && !monitor.fanMeasured());
        QCOMPARE(monitor.cpu(), 18);
        QCOMPARE(random.ranges.size(), 9);
    }

    // Runs on the real /proc and /sys, so only ranges are checked. Volumes are required only when
    // the root is on a block device.
    void thisMachineGivesSaneFigures()
    {
        VirtualScheduler scheduler;
        ProcSystemStats stats;
        HwmonSmcTransport sensors;
        StdRandomSource random;
        SystemMonitorController monitor(scheduler, stats, sensors, random);
        QVERIFY(monitor.cores() >= 1);
        QVERIFY(!monitor.chip().isEmpty());
        if (rootIsOnABlockDevice())
            QVERIFY(!monitor.volumes().isEmpty());
        for (const VolumeInfo& v : monitor.volumes())
            QVERIFY(v.totalGB >= 1e-9 && v.freeGB >= 0 && v.freeGB <= v.totalGB);
        monitor.start();
        scheduler.advance(2);
        QVERIFY(monitor.cpu() >= 0 && monitor.cpu() <= 100);
        QVERIFY(monitor.ram() >= 0 && monitor.ram() < 100);
        QVERIFY(monitor.gpu() >= 0 && monitor.gpu() <= 100);
        QCOMPARE(monitor.cpuHistory().size(), 24);
        QVERIFY(monitor.netDown() >= 0);
    }
};

QTEST_GUILESS_MAIN(SystemMonitorTest)
#include "tst_systemmonitor.moc"
