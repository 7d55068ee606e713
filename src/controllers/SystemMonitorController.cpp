/*
 * Samples processor, memory and graphics load, processor temperature, fan speed, download rate and
 * mounted volumes into published properties, once when `start` is called and then on a repeating
 * scheduler task. The constructor reads the chip name, opens the sensor transport and lists the
 * volumes once. Each sample assigns a figure's measured flag before the figure itself. Graphics
 * load, temperature and fan speed drift randomly within bounds when unread. Processor load and
 * download rate are differences from counters kept in members since the previous sample.
 */
#include "controllers/SystemMonitorController.h"

#include <algorithm>
#include <cmath>

// `averageTemperature` averages these sensor keys; the temperature counts as measured only when it
// returns a value.
const QStringList SystemMonitorController::kProcessorTemperatureKeys = {
    QStringLiteral("Tp01"), QStringLiteral("Tp05"), QStringLiteral("Tp09"), QStringLiteral("Tp0D"), QStringLiteral("Tp0H"),
    QStringLiteral("Tp0L"), QStringLiteral("Tp0P"), QStringLiteral("Tp0T"), QStringLiteral("Tp0X"), QStringLiteral("Tp0b"),
    QStringLiteral("Tp0f"), QStringLiteral("Tp0j"), QStringLiteral("TC0P"), QStringLiteral("TC0E"), QStringLiteral("TC0F"),
};

namespace {
// Decimal units, so 2,500,000 bytes per second reads as 2.5.
constexpr double kBytesPerMegabyte = 1e6;
constexpr double kBytesPerGigabyte = 1e9;
} // namespace

SystemMonitorController::SystemMonitorController(Scheduler& scheduler, SystemStats& stats, SmcTransport& sensors,
                                                 RandomSource& random, QObject* parent)
    : ObservableObject(parent),
      m_scheduler(scheduler),
      m_stats(stats),
      m_random(random),
      m_smc(sensors),
      m_cores(stats.activeProcessorCount())
{
    // An unread chip name falls back to the property's default text.
    chip = m_stats.chipName().value_or(QStringLiteral("Apple Silicon"));
    m_smc.openSMC();
    refreshVolumes();
}

SystemMonitorController::~SystemMonitorController() = default;

void SystemMonitorController::start()
{
    // A second `start` while sampling neither samples nor adds a second repeating task.
    if (m_timer)
        return;
    sample();
    // `isSampling` reports whether this task is present, and `stop` resets it.
    m_timer = m_scheduler.every(kSampleInterval, [this] { sample(); }, this);
}

void SystemMonitorController::stop() { m_timer.reset(); }

int SystemMonitorController::drift(int value, int step, int low, int high)
{
    // For example, 90 with a step of 6 can reach 96, which the clamp holds at 92.
    return std::clamp(value + m_random.uniform(-step, step), low, high);
}

void SystemMonitorController::sample()
{
    if (const auto load = cpuLoad(m_stats, m_prevTotal, m_prevBusy)) {
        cpuMeasured = true;
        cpu = *load;
    }

    if (const auto used = memoryUsage(m_stats)) {
        ramMeasured = true;
        ram = *used;
    }

    const auto graphics = m_stats.gpuUtilization();
    gpuMeasured = graphics.has_value();
    // A real reading is clamped to 0…100; only a missing one drifts.
    gpu = graphics ? std::clamp(*graphics, 0, 100) : drift(gpu(), 6, 2, 92);

    const auto temperature = m_smc.averageTemperature(kProcessorTemperatureKeys);
    // The recent reading is noted before `cpuTemp` is assigned.
    if (temperature)
        noteTemperatureReading(int(std::lround(*temperature)));
    cpuTempMeasured = temperature.has_value();
    cpuTemp = temperature ? int(std::lround(*temperature)) : drift(cpuTemp(), 2, 44, 82);

    const auto fan = m_smc.fanSpeed(0);
    fanMeasured = fan.has_value();
    // The placeholder shows whole tens, as a real fan reading would rarely be more precise.
    fanL = fan ? int(std::lround(*fan)) : drift(fanL(), 90, 1800, 4300) / 10 * 10;

    // Drops the oldest value and appends the newest, so the list keeps the 24 entries it starts
    // with.
    QList<int> history = cpuHistory();
    if (!history.isEmpty())
        history.removeFirst();
    history.append(cpu());
    cpuHistory = std::move(history);

    updateNetwork();
    refreshVolumes();
}

std::optional<int> SystemMonitorController::cpuLoad(SystemStats& stats, uint64_t& previousTotal, uint64_t& previousBusy)
{
    const auto times = stats.cpuTimes();
    if (!times)
        return std::nullopt;
    const uint64_t busy = times->user + times->system + times->nice;
    const uint64_t total = busy + times->idle;
    // The new counts are stored before the check, so after a drop the next sample measures from
    // the dropped counts.
    const uint64_t lastTotal = std::exchange(previousTotal, total);
    const uint64_t lastBusy = std::exchange(previousBusy, busy);
    // The summed counters drop when a processor goes offline; start again from the new counts
    // rather than report a load from counters that no longer add up.
    if (total <= lastTotal || busy < lastBusy)
        return std::nullopt;
    // For example, busy 300→360 over total 1000→1200 gives 60/200, which is 30.
    const double load = double(busy - lastBusy) / double(total - lastTotal) * 100.0;
    return std::clamp(int(std::lround(load)), 0, 100);
}

std::optional<int> SystemMonitorController::memoryUsage(SystemStats& stats)
{
    const auto memory = stats.memory();
    if (!memory || memory->physicalBytes == 0)
        return std::nullopt;
    // For example, 6e9 used of 8e9 physical bytes gives 75.
    return int(std::lround(double(memory->usedBytes) / double(memory->physicalBytes) * 100.0));
}

void SystemMonitorController::noteTemperatureReading(int celsius)
{
    recentCpuTemp = celsius;
    // Each reading schedules its own clear after `kRecentTemperatureAge` seconds, and its task
    // replaces the one held in the member.
    m_recentCpuTempExpiry = m_scheduler.after(kRecentTemperatureAge, [this] { recentCpuTemp = std::nullopt; }, this);
}

void SystemMonitorController::updateNetwork()
{
    const double now = m_scheduler.now();
    const uint64_t bytes = m_stats.receivedBytes();
    // A rate needs an earlier reading, a nonzero earlier count, no drop in the counter and time
    // elapsed: 5,000,000 bytes over 2 s gives 2.5.
    if (m_prevNetTime && m_prevNetBytes != 0 && bytes >= m_prevNetBytes && now - *m_prevNetTime > 0) {
        netDownMeasured = true;
        netDown = double(bytes - m_prevNetBytes) / (now - *m_prevNetTime) / kBytesPerMegabyte;
    }
    m_prevNetBytes = bytes;
    m_prevNetTime = now;
}

QString SystemMonitorController::lastPathComponent(const QString& path)
{
    // A trailing slash is dropped unless the path is just "/", so "/Volumes/Data/" gives "Data".
    const QString trimmed = path.size() > 1 && path.endsWith(QLatin1Char('/')) ? path.chopped(1) : path;
    if (trimmed == QLatin1String("/"))
        return trimmed;
    return trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
}

bool SystemMonitorController::volumeOrder(const VolumeInfo& a, const VolumeInfo& b)
{
    // Internal volumes come before external ones whatever their names.
    if (a.isInternal != b.isInternal)
        return a.isInternal;
    // Plain comparison of the characters: no locale, upper case before lower case.
    return a.name.toUcs4() < b.name.toUcs4();
}

std::optional<QList<VolumeInfo>> SystemMonitorController::listVolumes(SystemStats& stats)
{
    const auto mounted = stats.mountedVolumes();
    if (!mounted)
        return std::nullopt;
    QList<VolumeInfo> list;
    for (const MountedVolume& volume : *mounted) {
        // Disk images and volumes with unknown or zero capacity are skipped. A missing free size
        // counts as 0 and a missing internal flag as internal.
        if (volume.isDiskImage || !volume.totalBytes || *volume.totalBytes < 1)
            continue;
        list.append({volume.path, volume.name.value_or(lastPathComponent(volume.path)),
                     double(*volume.totalBytes) / kBytesPerGigabyte,
                     double(volume.availableBytes.value_or(0)) / kBytesPerGigabyte, volume.isInternal.value_or(true)});
    }
    // The stable sort keeps mount-table order for volumes that compare equal.
    std::stable_sort(list.begin(), list.end(), volumeOrder);
    return list;
}

void SystemMonitorController::refreshVolumes()
{
    auto list = listVolumes(m_stats);
    // Publishes only on a change, so observers aren't notified on every sample.
    if (list && *list != volumes())
        volumes = std::move(*list);
}
