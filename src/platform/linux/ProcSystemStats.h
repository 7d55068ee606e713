#pragma once

#include "platform/SystemStats.h"
#include "platform/linux/SysRoot.h"

#include <QByteArrayView>
#include <QStringList>

#include <functional>

/// The machine's counters from the Linux kernel: /proc/stat, /proc/meminfo, /proc/net/dev,
/// /sys/class/drm, /proc/self/mountinfo with statvfs, /proc/cpuinfo. Every path goes through
/// one root, so tests read fixture trees.
class ProcSystemStats : public SystemStats {
public:
    struct FilesystemSpace {
        uint64_t blocks = 0;          // f_blocks
        uint64_t availableBlocks = 0; // f_bavail
        uint64_t fragmentSize = 0;    // f_frsize
    };
    /// Asks a mounted filesystem for its size, given the mount point's full path (under the root).
    using SpaceQuery = std::function<std::optional<FilesystemSpace>(const QString& path)>;

    explicit ProcSystemStats(SysRoot root = SysRoot(), SpaceQuery space = realSpace());

    std::optional<CpuTimes> cpuTimes() override;
    std::optional<MemoryFigures> memory() override;
    std::optional<int> gpuUtilization() override;
    uint64_t receivedBytes() override;
    std::optional<QList<MountedVolume>> mountedVolumes() override;
    std::optional<QString> chipName() override;
    int activeProcessorCount() override;

    static SpaceQuery realSpace();

    // The parsers, each taking a file's content.
    static std::optional<CpuTimes> parseStat(QByteArrayView content);
    static std::optional<MemoryFigures> parseMeminfo(QByteArrayView content);
    struct InterfaceCounter {
        QString name;
        uint64_t receivedBytes = 0;
    };
    static QList<InterfaceCounter> parseNetDev(QByteArrayView content);
    struct MountEntry {
        QString majorMinor;
        QString mountPoint;
        QString fsType;
        QString source;
    };
    static QList<MountEntry> parseMountinfo(QByteArrayView content);
    static std::optional<QString> parseCpuModel(QByteArrayView content);
    static std::optional<int> parseCpuList(QByteArrayView content);
    /// Undoes the kernel's octal escapes in mount table fields ("\040" is a space).
    static QString unescapeOctal(QByteArrayView field);
    /// Undoes udev's hexadecimal escapes in device link names ("\x20" is a space).
    static QString unescapeHex(const QString& name);

    /// Filesystems that are never listed: network, FUSE, automount and kernel pseudo filesystems.
    static bool isListableFilesystem(const QString& fsType);
    /// Mount points a user doesn't browse: boot and firmware partitions, snaps, runtime mounts.
    static bool isHiddenMountPoint(const QString& mountPoint);

private:
    void findGraphicsCards();
    bool interfaceCounts(const QString& name) const;
    QHash<QString, QString> labelsByDevice() const;
    std::optional<bool> isInternalDevice(const QString& majorMinor) const;

    SysRoot m_root;
    SpaceQuery m_space;
    bool m_cardsFound = false;
    QStringList m_graphicsCards; // device directories that offer a busy percentage
};
