#pragma once

#include "controllers/RandomSource.h"
#include "controllers/SMC.h"
#include "controllers/VolumeInfo.h"
#include "core/ObservableObject.h"
#include "core/Published.h"
#include "core/Scheduler.h"
#include "core/ScopedTask.h"
#include "platform/SystemStats.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// The figures of the System facet: processor, graphics and memory load, processor temperature,
/// fan speed, download rate, mounted volumes, chip name and core count. Samples once a second,
/// only between `start` and `stop`; in between the figures keep their last values.
///
/// Graphics load, temperature and fan speed never go missing: without a reading they drift by a
/// small random step each sample within fixed bounds. Beside each figure a flag tells whether it
/// holds a reading, so nothing shows or decides on a placeholder as if it were one.
class SystemMonitorController : public ObservableObject {
    Q_OBJECT
public:
    using VolumeInfo = ::VolumeInfo;

    static constexpr int kHistoryLength = 24;
    static constexpr double kSampleInterval = 1.0;
    /// How long a temperature reading counts as recent.
    static constexpr double kRecentTemperatureAge = 5.0;
    static const QStringList kProcessorTemperatureKeys;

    SystemMonitorController(Scheduler& scheduler, SystemStats& stats, SmcTransport& sensors, RandomSource& random,
                            QObject* parent = nullptr);
    ~SystemMonitorController() override;

    Published<int> cpu{this, 18};
    Published<int> gpu{this, 22};
    Published<int> ram{this, 55};
    Published<int> cpuTemp{this, 54};
    Published<int> fanL{this, 2360};
    Published<QList<int>> cpuHistory{this, QList<int>(kHistoryLength, 18)};
    Published<double> netDown{this, 0.0};
    Published<QList<VolumeInfo>> volumes{this};
    Published<QString> chip{this, QStringLiteral("Apple Silicon")};
    /// Whether the last sample read the figure; false while it is a drifting placeholder. Each
    /// flag is assigned just before its figure, so an observer of the figure sees the right flag.
    Published<bool> gpuMeasured{this, false};
    Published<bool> cpuTempMeasured{this, false};
    Published<bool> fanMeasured{this, false};
    /// Whether the figure holds a reading: processor and memory load once one was read (a failed
    /// reading keeps the last), the download rate once two readings gave one. Assigned just
    /// before the figure, like the flags above.
    Published<bool> cpuMeasured{this, false};
    Published<bool> ramMeasured{this, false};
    Published<bool> netDownMeasured{this, false};
    /// The processor temperature a sensor gave within the last `kRecentTemperatureAge` seconds;
    /// none before the first reading and once the last one is older (say, sampling stopped).
    Published<std::optional<int>> recentCpuTemp{this, std::nullopt};

    /// The number of active processors, read once at creation.
    int cores() const { return m_cores; }
    bool isSampling() const { return m_timer.has_value(); }

    /// Samples at once, then every second; does nothing while already sampling.
    void start();
    /// Ends sampling; harmless when not sampling.
    void stop();
    /// One sample of every figure.
    void sample();
    /// Reads the mounted volumes again and publishes them when they changed.
    void refreshVolumes();

    /// Processor load in whole percent since the previous counts, which it updates.
    static std::optional<int> cpuLoad(SystemStats& stats, uint64_t& previousTotal, uint64_t& previousBusy);
    /// Memory in use in whole percent of the physical memory.
    static std::optional<int> memoryUsage(SystemStats& stats);
    /// Internal volumes first, then names by plain comparison of their characters.
    static bool volumeOrder(const VolumeInfo& a, const VolumeInfo& b);
    /// The volumes to list, in display order; absent when the mount table can't be read.
    static std::optional<QList<VolumeInfo>> listVolumes(SystemStats& stats);
    /// The last component of a mount path; "/" for the root.
    static QString lastPathComponent(const QString& path);

private:
    void updateNetwork();
    void noteTemperatureReading(int celsius);
    int drift(int value, int step, int low, int high);

    Scheduler& m_scheduler;
    SystemStats& m_stats;
    RandomSource& m_random;
    SMC m_smc;
    const int m_cores;
    std::optional<ScopedTask> m_timer;
    ScopedTask m_recentCpuTempExpiry;
    uint64_t m_prevTotal = 0;
    uint64_t m_prevBusy = 0;
    uint64_t m_prevNetBytes = 0;
    std::optional<double> m_prevNetTime;
};
