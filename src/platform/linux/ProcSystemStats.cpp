/*
 * Reads processor, memory, graphics, network and volume figures from procfs and sysfs text through
 * m_root, and free space through the SpaceQuery given to the constructor. Each figure has a parse
 * function that works on a file's content and a member that reads the file and passes it on, so
 * the parsing can be fed fixed text. forEachLine and fields split all of these files. Graphics
 * cards are looked up once and cached, and volumes are chosen from the mount table alone before
 * sysfs, labels or statvfs are consulted for the survivors.
 */
#include "platform/linux/ProcSystemStats.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

constexpr uint64_t kInterfaceUp = 0x1;       // IFF_UP
constexpr uint64_t kInterfaceLoopback = 0x8; // IFF_LOOPBACK

// A leading sign is refused rather than handed to toULongLong; empty text and anything it cannot
// parse give none.
std::optional<uint64_t> toUnsigned(QByteArrayView text, int base = 10)
{
    if (text.isEmpty() || text.front() == '-' || text.front() == '+')
        return std::nullopt;
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, base);
    return ok ? std::optional<uint64_t>(value) : std::nullopt;
}

/// Splits on runs of blanks.
QList<QByteArrayView> fields(QByteArrayView line)
{
    QList<QByteArrayView> result;
    qsizetype start = -1;
    // The loop runs one past the end, which counts as a blank, so the last field is closed too: "a
    // b\tc" gives "a", "b" and "c".
    for (qsizetype i = 0; i <= line.size(); ++i) {
        const bool blank = i == line.size() || line[i] == ' ' || line[i] == '\t';
        if (!blank && start < 0)
            start = i;
        else if (blank && start >= 0) {
            result.append(line.sliced(start, i - start));
            start = -1;
        }
    }
    return result;
}

// Calls fn with each line minus its newline until fn returns false; a final newline yields no
// empty last line, while empty lines inside are passed on.
template <typename Fn>
void forEachLine(QByteArrayView content, Fn&& fn)
{
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype end = content.indexOf('\n', start);
        if (end < 0)
            end = content.size();
        if (!fn(content.sliced(start, end - start)))
            return;
        start = end + 1;
    }
}

// "/run/media" matches itself and "/run/media/x" but not "/run/mediax".
bool isUnderOrAt(const QString& path, QLatin1StringView prefix)
{
    return path == prefix || (path.startsWith(prefix) && path.at(prefix.size()) == QLatin1Char('/'));
}

// Clamps at UINT64_MAX instead of wrapping.
uint64_t multiplySaturating(uint64_t a, uint64_t b)
{
    uint64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

// "card0" and "card12" match, connector entries such as "card0-DP-1" do not.
bool isCardName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^card[0-9]+$"));
    return pattern.match(name).hasMatch();
}

} // namespace

// All file reads go through root, and space answers volume size questions.
ProcSystemStats::ProcSystemStats(SysRoot root, SpaceQuery space) : m_root(std::move(root)), m_space(std::move(space)) {}

// The live space query: total blocks, available blocks and fragment size from statvfs, or none
// when it fails.
ProcSystemStats::SpaceQuery ProcSystemStats::realSpace()
{
    return [](const QString& path) -> std::optional<FilesystemSpace> {
        struct statvfs info {};
        if (::statvfs(QFile::encodeName(path).constData(), &info) != 0)
            return std::nullopt;
        return FilesystemSpace{info.f_blocks, info.f_bavail, info.f_frsize};
    };
}

// ---- processor ----

std::optional<CpuTimes> ProcSystemStats::parseStat(QByteArrayView content)
{
    // Only the aggregate line that starts with "cpu" and a blank is used; a line with under four
    // numbers, or any number that does not parse, ends the search with none.
    std::optional<CpuTimes> times;
    forEachLine(content, [&](QByteArrayView line) {
        if (!line.startsWith("cpu ") && !line.startsWith("cpu\t"))
            return true;
        const auto parts = fields(line);
        // user nice system idle [iowait irq softirq steal guest guest_nice]
        if (parts.size() < 5)
            return false;
        std::array<uint64_t, 7> value{};
        // At most seven numbers are read; the rest of the line is ignored and missing ones stay
        // zero.
        for (qsizetype i = 1; i < std::min<qsizetype>(parts.size(), 8); ++i) {
            const auto number = toUnsigned(parts[i]);
            if (!number)
                return false;
            value[size_t(i - 1)] = *number;
        }
        // Guest time is already inside user and nice; waiting for I/O is idle; interrupt
        // handling is system work; time stolen by a hypervisor is not ours and is left out.
        times = CpuTimes{value[0], value[1], value[2] + value[5] + value[6], value[3] + value[4]};
        return false;
    });
    return times;
}

std::optional<CpuTimes> ProcSystemStats::cpuTimes()
{
    const auto content = m_root.read(QStringLiteral("/proc/stat"));
    return content ? parseStat(*content) : std::nullopt;
}

// The first "model name" line decides, and an empty name there still ends the search with none.
std::optional<QString> ProcSystemStats::parseCpuModel(QByteArrayView content)
{
    std::optional<QString> model;
    forEachLine(content, [&](QByteArrayView line) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0 || line.first(colon).trimmed() != "model name")
            return true;
        const QString name = QString::fromUtf8(line.sliced(colon + 1)).trimmed();
        if (!name.isEmpty())
            model = name;
        return false;
    });
    return model;
}

std::optional<QString> ProcSystemStats::chipName()
{
    if (const auto cpuinfo = m_root.read(QStringLiteral("/proc/cpuinfo"), 4 << 20))
        if (auto model = parseCpuModel(*cpuinfo))
            return model;
    // Arm machines name no processor model; the board's own name is the closest thing.
    if (auto board = m_root.read(QStringLiteral("/sys/firmware/devicetree/base/model"), 4096)) {
        // The board name may end in a NUL, which is cut off along with anything after it.
        const qsizetype nul = board->indexOf('\0');
        const QString name = QString::fromUtf8(nul >= 0 ? board->first(nul) : *board).trimmed();
        if (!name.isEmpty())
            return name;
    }
    return std::nullopt;
}

// Counts the ranges of a list such as "0-3,8": 4 plus 1 gives 5. A reversed range, a range wider
// than 1,048,576, a third dash or a bad number makes the whole list unreadable.
std::optional<int> ProcSystemStats::parseCpuList(QByteArrayView content)
{
    const QByteArrayView list = content.trimmed();
    if (list.isEmpty())
        return std::nullopt;
    int count = 0;
    for (const QByteArray& range : list.toByteArray().split(',')) {
        const QList<QByteArray> ends = range.split('-');
        const auto low = toUnsigned(ends.first());
        const auto high = ends.size() == 2 ? toUnsigned(ends.last()) : low;
        if (ends.size() > 2 || !low || !high || *high < *low || *high - *low > 1u << 20)
            return std::nullopt;
        count += int(*high - *low + 1);
    }
    return count;
}

int ProcSystemStats::activeProcessorCount()
{
    if (const auto online = m_root.read(QStringLiteral("/sys/devices/system/cpu/online"), 4096))
        if (const auto count = parseCpuList(*online))
            return *count;
    // Falls back on sysconf and never reports fewer than one, even when it fails with -1.
    return int(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
}

// ---- memory ----

std::optional<MemoryFigures> ProcSystemStats::parseMeminfo(QByteArrayView content)
{
    std::optional<uint64_t> total;
    std::optional<uint64_t> available;
    // Each of the two keys may carry a "kB" unit and nothing else; a line shaped otherwise is
    // skipped, and the walk stops once both are seen.
    forEachLine(content, [&](QByteArrayView line) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            return true;
        const QByteArrayView key = line.first(colon);
        if (key != "MemTotal" && key != "MemAvailable")
            return true;
        const auto parts = fields(line.sliced(colon + 1));
        if (parts.isEmpty() || parts.size() > 2 || (parts.size() == 2 && parts[1] != "kB"))
            return true;
        const auto kilobytes = toUnsigned(parts[0]);
        if (!kilobytes)
            return true;
        (key == "MemTotal" ? total : available) = multiplySaturating(*kilobytes, 1024);
        return !(total && available);
    });
    // Without MemAvailable (kernels before 3.14) free memory can't be told from reclaimable cache.
    if (!total || !available || *available > *total)
        return std::nullopt;
    // The first value is what is in use, total minus available.
    return MemoryFigures{*total - *available, *total};
}

std::optional<MemoryFigures> ProcSystemStats::memory()
{
    const auto content = m_root.read(QStringLiteral("/proc/meminfo"));
    return content ? parseMeminfo(*content) : std::nullopt;
}

// ---- graphics ----

void ProcSystemStats::findGraphicsCards()
{
    // Set first, so a machine with no card is not searched again on every call.
    m_cardsFound = true;
    const QString base = QStringLiteral("/sys/class/drm");
    QStringList cards = QDir(m_root.path(base)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    cards.removeIf([](const QString& name) { return !isCardName(name); });
    // Sorted by number, so card2 comes before card10, where plain text order would put card10
    // first.
    std::sort(cards.begin(), cards.end(), [](const QString& a, const QString& b) { return a.mid(4).toInt() < b.mid(4).toInt(); });
    for (const QString& card : cards) {
        const QString device = base + QLatin1Char('/') + card + QStringLiteral("/device");
        if (QFileInfo::exists(m_root.path(device + QStringLiteral("/gpu_busy_percent"))))
            m_graphicsCards.append(device);
    }
}

std::optional<int> ProcSystemStats::gpuUtilization()
{
    if (!m_cardsFound)
        findGraphicsCards();
    // The first awake card whose load reads as a number is the answer.
    for (const QString& device : std::as_const(m_graphicsCards)) {
        // Reading the load of a card that runtime power management put to sleep wakes it.
        if (m_root.readLine(device + QStringLiteral("/power/runtime_status")) == "suspended")
            continue;
        const auto line = m_root.readLine(device + QStringLiteral("/gpu_busy_percent"));
        if (!line)
            continue;
        bool ok = false;
        const int busy = line->toInt(&ok);
        if (ok)
            return busy;
    }
    return std::nullopt;
}

// ---- network ----

QList<ProcSystemStats::InterfaceCounter> ProcSystemStats::parseNetDev(QByteArrayView content)
{
    QList<InterfaceCounter> counters;
    // Any line without a colon is skipped; after it the first field is the received byte count.
    forEachLine(content, [&](QByteArrayView line) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            return true;
        const QString name = QString::fromUtf8(line.first(colon).trimmed());
        const auto parts = fields(line.sliced(colon + 1));
        if (name.isEmpty() || parts.isEmpty())
            return true;
        if (const auto bytes = toUnsigned(parts[0]))
            counters.append({name, *bytes});
        return true;
    });
    return counters;
}

bool ProcSystemStats::interfaceCounts(const QString& name) const
{
    // A name containing '/' or made only of dots is refused so it cannot lead outside the
    // interface's own folder.
    if (name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    const auto flags = m_root.readLine(QStringLiteral("/sys/class/net/") + name + QStringLiteral("/flags"));
    // The flags are hex with or without "0x": 0x1003 has bit 0x1 set and 0x8 clear, so the
    // interface is up and counts.
    const auto value = flags ? toUnsigned(flags->startsWith("0x") ? flags->mid(2) : *flags, 16) : std::nullopt;
    if (!value)
        return name != QLatin1String("lo"); // no word on its state: count it unless it is loopback
    return (*value & kInterfaceUp) && !(*value & kInterfaceLoopback);
}

// Sums the received bytes of counted interfaces; an unreadable file gives 0.
uint64_t ProcSystemStats::receivedBytes()
{
    const auto content = m_root.read(QStringLiteral("/proc/net/dev"));
    if (!content)
        return 0;
    uint64_t total = 0;
    for (const InterfaceCounter& counter : parseNetDev(*content))
        if (interfaceCounts(counter.name))
            total += counter.receivedBytes;
    return total;
}

// ---- volumes ----

QString ProcSystemStats::unescapeOctal(QByteArrayView field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const auto isOctal = [&](qsizetype at) { return at < field.size() && field[at] >= '0' && field[at] <= '7'; };
        // A backslash and three octal digits become one byte: "\040" gives (0<<6)|(4<<3)|0 = 32.
        // Anything else is copied as it stands.
        if (field[i] == '\\' && isOctal(i + 1) && isOctal(i + 2) && isOctal(i + 3)) {
            out.append(char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0')));
            i += 3;
        } else {
            out.append(field[i]);
        }
    }
    return QFile::decodeName(out);
}

QString ProcSystemStats::unescapeHex(const QString& name)
{
    QByteArray in = QFile::encodeName(name);
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        bool ok = false;
        // A backslash, 'x' and two hex digits become one byte: "\x20" gives 32; a pair that does
        // not parse is copied as it stands.
        if (in[i] == '\\' && i + 3 < in.size() && in[i + 1] == 'x') {
            const int value = in.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(value));
                i += 3;
                continue;
            }
        }
        out.append(in[i]);
    }
    return QString::fromUtf8(out);
}

QList<ProcSystemStats::MountEntry> ProcSystemStats::parseMountinfo(QByteArrayView content)
{
    // id parent major:minor root mount-point options [optional fields…] - fstype source super-options
    QList<MountEntry> entries;
    forEachLine(content, [&](QByteArrayView line) {
        const auto parts = fields(line);
        const qsizetype separator = parts.indexOf(QByteArrayView("-"));
        // The optional fields vary in number, so the separator is found by value; it must come
        // after the six fixed fields and be followed by type and source. An entry keeps the device
        // number, mount point, type and source.
        if (separator < 6 || parts.size() < separator + 3)
            return true;
        entries.append({QString::fromLatin1(parts[2]), unescapeOctal(parts[4]), unescapeOctal(parts[separator + 1]),
                        unescapeOctal(parts[separator + 2])});
        return true;
    });
    return entries;
}

bool ProcSystemStats::isListableFilesystem(const QString& fsType)
{
    // Network and cluster filesystems can block for as long as their server is gone; automount
    // points mount on first touch; FUSE servers can hang. Only FUSE over a block device is local.
    static const QStringList kRefused = {
        QStringLiteral("autofs"), QStringLiteral("cifs"), QStringLiteral("smb3"), QStringLiteral("smbfs"),
        QStringLiteral("ceph"), QStringLiteral("9p"), QStringLiteral("afs"), QStringLiteral("glusterfs"),
        QStringLiteral("lustre"), QStringLiteral("davfs"), QStringLiteral("ncpfs"), QStringLiteral("coda"),
        QStringLiteral("virtiofs"), QStringLiteral("proc"), QStringLiteral("sysfs"), QStringLiteral("tmpfs"),
        QStringLiteral("devtmpfs"), QStringLiteral("devpts"), QStringLiteral("ramfs"), QStringLiteral("overlay"),
        QStringLiteral("cgroup"), QStringLiteral("cgroup2"), QStringLiteral("debugfs"), QStringLiteral("tracefs"),
        QStringLiteral("securityfs"), QStringLiteral("configfs"), QStringLiteral("pstore"), QStringLiteral("bpf"),
        QStringLiteral("mqueue"), QStringLiteral("hugetlbfs"), QStringLiteral("efivarfs"), QStringLiteral("binfmt_misc"),
        QStringLiteral("nsfs"), QStringLiteral("fusectl"),
    };
    // The "nfs" prefix refuses every NFS type.
    if (fsType.isEmpty() || kRefused.contains(fsType) || fsType.startsWith(QLatin1String("nfs")))
        return false;
    return !fsType.startsWith(QLatin1String("fuse")) || fsType == QLatin1String("fuseblk");
}

bool ProcSystemStats::isHiddenMountPoint(const QString& mountPoint)
{
    // Checked before the "/run" prefix, which would otherwise hide removable media mounted there.
    if (isUnderOrAt(mountPoint, QLatin1StringView("/run/media")))
        return false;
    for (const auto prefix : {QLatin1StringView("/boot"), QLatin1StringView("/efi"), QLatin1StringView("/snap"),
                              QLatin1StringView("/var/snap"), QLatin1StringView("/run")})
        if (isUnderOrAt(mountPoint, prefix))
            return true;
    return false;
}

QHash<QString, QString> ProcSystemStats::labelsByDevice() const
{
    QHash<QString, QString> labels;
    const QDir dir(m_root.path(QStringLiteral("/dev/disk/by-label")));
    // Each link's target file name, such as "sda1", maps to its label with hex escapes undone.
    for (const QFileInfo& link : dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = link.symLinkTarget();
        if (!target.isEmpty())
            labels.insert(QFileInfo(target).fileName(), unescapeHex(link.fileName()));
    }
    return labels;
}

// Only a "major:minor" text is looked up. A partition is judged by its parent disk, and a disk is
// external when it reports itself removable or sits on a USB path.
std::optional<bool> ProcSystemStats::isInternalDevice(const QString& majorMinor) const
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+:[0-9]+$"));
    if (!pattern.match(majorMinor).hasMatch())
        return std::nullopt;
    QString device = QFileInfo(m_root.path(QStringLiteral("/sys/dev/block/") + majorMinor)).canonicalFilePath();
    if (device.isEmpty())
        return std::nullopt;
    if (QFileInfo::exists(device + QStringLiteral("/partition")))
        device = QFileInfo(device).path();
    // The root's own canonical path is cut from the device path so that "/usb" is sought only in
    // the sysfs part.
    const QString rootPath = m_root.root().isEmpty() ? QString() : QFileInfo(m_root.root()).canonicalFilePath();
    const QString sysPath = device.startsWith(rootPath) ? device.mid(rootPath.size()) : device;
    const auto removable = SysRoot::readFile(QFile::encodeName(device + QStringLiteral("/removable")), 64);
    if (removable && removable->trimmed() == "1")
        return false;
    return !sysPath.contains(QLatin1String("/usb"));
}

std::optional<QList<MountedVolume>> ProcSystemStats::mountedVolumes()
{
    const auto content = m_root.read(QStringLiteral("/proc/self/mountinfo"), 8 << 20);
    if (!content)
        return std::nullopt;

    // Decide from the mount table alone first: nothing is asked of a filesystem that could hang.
    QList<MountEntry> candidates;
    for (const MountEntry& entry : parseMountinfo(*content)) {
        // Only mounts of device files with a listable type and an absolute, visible mount point
        // are kept.
        if (!entry.source.startsWith(QLatin1String("/dev/")) || !isListableFilesystem(entry.fsType)
            || isHiddenMountPoint(entry.mountPoint) || !entry.mountPoint.startsWith(QLatin1Char('/')))
            continue;
        // Containers bind single files (/etc/hosts) from the root disk.
        if (!QFileInfo(m_root.path(entry.mountPoint)).isDir())
            continue;
        // A device mounted twice (bind mounts, subvolumes) is one volume, under its shortest path.
        const auto same = std::find_if(candidates.begin(), candidates.end(),
                                       [&](const MountEntry& seen) { return seen.majorMinor == entry.majorMinor; });
        // The shortest mount point wins: "/" beats "/home/x" for the same device.
        if (same == candidates.end())
            candidates.append(entry);
        else if (entry.mountPoint.size() < same->mountPoint.size())
            *same = entry;
    }

    QList<MountedVolume> volumes;
    std::optional<QHash<QString, QString>> labels;
    for (const MountEntry& entry : std::as_const(candidates)) {
        MountedVolume volume;
        volume.path = entry.mountPoint;
        // Loop devices and squashfs count as disk images and are reported by path alone, without
        // label, location or space.
        volume.isDiskImage = entry.source.startsWith(QLatin1String("/dev/loop")) || entry.fsType == QLatin1String("squashfs");
        if (!volume.isDiskImage) {
            // Labels are read once, and only when a volume needs one.
            if (!labels)
                labels = labelsByDevice();
            const QFileInfo source(m_root.path(entry.source));
            const QString canonical = source.canonicalFilePath();
            // The source is resolved first, so a source under a symlink still finds the device's
            // label.
            const auto label = labels->constFind(canonical.isEmpty() ? source.fileName() : QFileInfo(canonical).fileName());
            if (label != labels->constEnd() && !label->isEmpty())
                volume.name = *label;
            volume.isInternal = isInternalDevice(entry.majorMinor);
            // Sizes are blocks times fragment size, clamped at UINT64_MAX; when the query fails
            // both stay unset.
            if (const auto space = m_space(m_root.path(entry.mountPoint))) {
                volume.totalBytes = multiplySaturating(space->blocks, space->fragmentSize);
                volume.availableBytes = multiplySaturating(space->availableBlocks, space->fragmentSize);
            }
        }
        volumes.append(volume);
    }
    return volumes;
}
