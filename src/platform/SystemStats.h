#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

/// Processor time summed over all processors, in ticks since boot.
struct CpuTimes {
    uint64_t user = 0;
    uint64_t nice = 0;
    uint64_t system = 0;
    uint64_t idle = 0;
};

/// Memory in use and the machine's physical memory, in bytes.
struct MemoryFigures {
    uint64_t usedBytes = 0;
    uint64_t physicalBytes = 0;
};

/// One mounted, local, user-visible volume as the system describes it.
struct MountedVolume {
    QString path;                            // the mount point
    std::optional<QString> name;             // the volume's label, when it has one
    std::optional<uint64_t> totalBytes;
    std::optional<uint64_t> availableBytes;  // what an unprivileged user may still write
    std::optional<bool> isInternal;          // absent when the system doesn't say
    bool isDiskImage = false;                // backed by a file (loop device, snap image)

    bool operator==(const MountedVolume&) const = default;
};

/// The machine's own counters: processor ticks, memory, graphics load, received traffic, volumes.
/// Every call reads afresh; a figure that cannot be read is absent.
class SystemStats {
public:
    virtual ~SystemStats() = default;

    virtual std::optional<CpuTimes> cpuTimes() = 0;
    virtual std::optional<MemoryFigures> memory() = 0;
    /// Graphics load in percent from the first device that reports one. An idle, powered-down
    /// device is never woken to ask.
    virtual std::optional<int> gpuUtilization() = 0;
    /// Bytes received by every interface that is up and not loopback; 0 when they can't be listed.
    virtual uint64_t receivedBytes() = 0;
    /// Mounted local volumes in mount order; absent when the mount table can't be read. Network,
    /// FUSE and automount filesystems are never listed, so listing never waits on a server.
    virtual std::optional<QList<MountedVolume>> mountedVolumes() = 0;
    virtual std::optional<QString> chipName() = 0;
    virtual int activeProcessorCount() = 0;
};
