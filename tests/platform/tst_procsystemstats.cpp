/*
 * Tests how ProcSystemStats reads processor, memory, network, graphics, processor-list and mount
 * figures from proc and sys files. Static parsers get byte strings directly. Instance methods get
 * a fake root written by a SysFixture and passed as SysRoot, and mountedVolumes also takes a
 * SpaceQuery, so filesystem sizes come from the test and not from the disk. Malformed input is
 * expected to give an empty optional, or to be skipped line by line, and not to yield wrong
 * figures. The last test runs against the real machine and checks only that its figures are
 * plausible.
 */
#include "platform/linux/ProcSystemStats.h"
#include "support/SysFixture.h"
#include "support/ThisMachine.h"

#include <QtTest>

// Lets std::optional<int> be a QTest data column in graphicsLoad and onlineProcessorList.
Q_DECLARE_METATYPE(std::optional<int>)

using FileMap = QMap<QString, QByteArray>;

namespace {

/// A filesystem size answer that records which mount points were asked.
struct SpaceRecorder {
    // The fake root, cut from the front of each asked path so the recorded mount point reads as it
    // does in the table.
    QString root;
    QMap<QString, ProcSystemStats::FilesystemSpace> answers; // by mount point
    // Mount points in the order they were asked, with the root prefix removed.
    QStringList asked;

    ProcSystemStats::SpaceQuery query()
    {
        // The lambda captures this, so the recorder must outlive every call made through the
        // returned query.
        return [this](const QString& path) -> std::optional<ProcSystemStats::FilesystemSpace> {
            const QString mountPoint = path.mid(root.size());
            asked << mountPoint;
            const auto found = answers.constFind(mountPoint);
            if (found == answers.constEnd())
                return ProcSystemStats::FilesystemSpace{1000, 400, 4096};
            return *found;
        };
    }
};

QByteArray mountLine(int id, const char* majorMinor, const char* mountPoint, const char* fsType, const char* source)
{
    // One mountinfo line: id, parent 1, device numbers, root /, mount point, options, an optional
    // shared:1 field, the - separator, then fs type, source and super options.
    return QByteArray::number(id) + " 1 " + majorMinor + " / " + mountPoint + " rw,relatime shared:1 - " + fsType + " "
        + source + " rw\n";
}

} // namespace

class ProcSystemStatsTest : public QObject {
    Q_OBJECT
private slots:
    void processorTicks_data()
    {
        QTest::addColumn<QByteArray>("stat");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<quint64>("user");
        QTest::addColumn<quint64>("nice");
        QTest::addColumn<quint64>("system");
        QTest::addColumn<quint64>("idle");
        // system adds the sixth and seventh counters (30 + 6 + 7 = 43) and idle adds the fifth
        // (400 + 50 = 450); the last three counters and the cpu0 line are ignored.
        QTest::newRow("full line") << QByteArray("cpu  100 20 30 400 50 6 7 8 9 10\ncpu0 1 2 3 4\n") << true
                                   << quint64(100) << quint64(20) << quint64(43) << quint64(450);
        // With only four counters nothing is added to system or idle.
        QTest::newRow("old kernel, four counters") << QByteArray("cpu 100 20 30 400\n") << true << quint64(100)
                                                   << quint64(20) << quint64(30) << quint64(400);
        // Only the line starting with cpu and a space counts, wherever it stands; its idle is 4 +
        // 5 = 9.
        QTest::newRow("per-cpu lines ignored") << QByteArray("intr 5\ncpu0 9 9 9 9\ncpu 1 2 3 4 5\n") << true
                                               << quint64(1) << quint64(2) << quint64(3) << quint64(9);
        // A counter beyond 32 bits is kept in full.
        QTest::newRow("64-bit counters") << QByteArray("cpu 9000000000000 0 1 1\n") << true << quint64(9000000000000)
                                         << quint64(0) << quint64(1) << quint64(1);
        // Fewer than four counters, a non-digit or a minus sign rejects the whole line.
        QTest::newRow("truncated") << QByteArray("cpu  100 20") << false << quint64(0) << quint64(0) << quint64(0) << quint64(0);
        QTest::newRow("not a number") << QByteArray("cpu 100 x 30 400\n") << false << quint64(0) << quint64(0) << quint64(0) << quint64(0);
        QTest::newRow("negative") << QByteArray("cpu 100 -2 30 400\n") << false << quint64(0) << quint64(0) << quint64(0) << quint64(0);
        // Without the total line there is no result, even with per-processor lines present.
        QTest::newRow("no total line") << QByteArray("cpu0 1 2 3 4\n") << false << quint64(0) << quint64(0) << quint64(0) << quint64(0);
        QTest::newRow("empty") << QByteArray() << false << quint64(0) << quint64(0) << quint64(0) << quint64(0);
    }
    void processorTicks()
    {
        QFETCH(QByteArray, stat);
        QFETCH(bool, valid);
        const auto times = ProcSystemStats::parseStat(stat);
        QCOMPARE(times.has_value(), valid);
        if (!valid)
            return;
        QTEST(quint64(times->user), "user");
        QTEST(quint64(times->nice), "nice");
        QTEST(quint64(times->system), "system");
        QTEST(quint64(times->idle), "idle");
    }

    void memoryInUse_data()
    {
        QTest::addColumn<QByteArray>("meminfo");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<quint64>("used");
        QTest::addColumn<quint64>("physical");
        // used is MemTotal minus MemAvailable, 16000000 - 4000000 = 12000000 kB, times 1024 for
        // bytes; MemFree plays no part.
        QTest::newRow("typical") << QByteArray("MemTotal:       16000000 kB\nMemFree:  100 kB\nMemAvailable:    4000000 kB\n")
                                 << true << quint64(12000000) * 1024 << quint64(16000000) * 1024;
        // 40 - 10 = 30 kB, whatever the order of the lines.
        QTest::newRow("order doesn't matter") << QByteArray("MemAvailable: 10 kB\nMemTotal: 40 kB\n") << true
                                              << quint64(30 * 1024) << quint64(40 * 1024);
        // MemAvailable is required; MemFree does not stand in for it.
        QTest::newRow("no MemAvailable") << QByteArray("MemTotal: 40 kB\nMemFree: 10 kB\n") << false << quint64(0) << quint64(0);
        QTest::newRow("truncated value") << QByteArray("MemTotal: 40 kB\nMemAvailable:") << false << quint64(0) << quint64(0);
        // An available figure above the total is rejected instead of giving a negative use.
        QTest::newRow("more available than total") << QByteArray("MemTotal: 40 kB\nMemAvailable: 50 kB\n") << false
                                                    << quint64(0) << quint64(0);
        QTest::newRow("garbage") << QByteArray("\x01\x02 MemTotal 40\n") << false << quint64(0) << quint64(0);
    }
    void memoryInUse()
    {
        QFETCH(QByteArray, meminfo);
        QFETCH(bool, valid);
        const auto memory = ProcSystemStats::parseMeminfo(meminfo);
        QCOMPARE(memory.has_value(), valid);
        if (!valid)
            return;
        QTEST(quint64(memory->usedBytes), "used");
        QTEST(quint64(memory->physicalBytes), "physical");
    }

    void receivedBytesCountUpInterfacesButNotLoopback()
    {
        SysFixture sys;
        // The two header lines, a line with no colon, a non-numeric count and a line cut off after
        // its colon are all skipped; ppp0 has just two fields, but its first is the received
        // count.
        sys.write("/proc/net/dev",
                  "Inter-|   Receive                                                |  Transmit\n"
                  " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo colls carrier compressed\n"
                  "    lo: 5000000      29    0    0    0     0          0         0     3267      29    0    0    0     0       0          0\n"
                  "  eth0:58570879    1242    0    0    0     0          0         0    66398     739    0    0    0     0       0          0\n"
                  " wlan0:    1000       1    0    0    0     0          0         0        0       0    0    0    0     0       0          0\n"
                  "  down:  700000       1    0    0    0     0          0         0        0       0    0    0    0     0       0          0\n"
                  " ppp0:     21 3\n"
                  "broken line without colon\n"
                  "  bad0: lots\n"
                  "  usb0:"); // truncated mid-line
        sys.write("/sys/class/net/lo/flags", "0x9\n");
        sys.write("/sys/class/net/eth0/flags", "0x1003\n");
        sys.write("/sys/class/net/wlan0/flags", "0x1003\n");
        // down's flags differ from eth0's and wlan0's, and the expected total leaves it out, as it
        // does lo.
        sys.write("/sys/class/net/down/flags", "0x1002\n");
        // ppp0 has no flags file: it counts unless it is loopback.
        ProcSystemStats stats{SysRoot(sys.root())};
        // 58570879 + 1000 + 21 = 58571900 bytes; lo's 5000000 and down's 700000 are not added.
        QCOMPARE(stats.receivedBytes(), quint64(58570879 + 1000 + 21));
    }

    void receivedBytesWithoutTheFileIsZero()
    {
        SysFixture sys;
        ProcSystemStats stats{SysRoot(sys.root())};
        // With no /proc/net/dev the figure is zero, not an empty optional.
        QCOMPARE(stats.receivedBytes(), quint64(0));
    }

    void graphicsLoad_data()
    {
        QTest::addColumn<FileMap>("files");
        QTest::addColumn<std::optional<int>>("expected");
        // The figure comes from a card's device/gpu_busy_percent; when no card has that file there
        // is no figure.
        QTest::newRow("amdgpu") << FileMap{{"card0/device/gpu_busy_percent", "37"}} << std::optional(37);
        QTest::newRow("no busy file (intel, nvidia)")
            << FileMap{{"card0/device/vendor", "0x8086"}} << std::optional<int>();
        // A card whose runtime_status is suspended is skipped, so card1's 12 is taken over card0's
        // 99.
        QTest::newRow("sleeping card is skipped")
            << FileMap{{"card0/device/gpu_busy_percent", "99"}, {"card0/device/power/runtime_status", "suspended"},
                                         {"card1/device/gpu_busy_percent", "12"}, {"card1/device/power/runtime_status", "active"}}
            << std::optional(12);
        QTest::newRow("only a sleeping card")
            << FileMap{{"card0/device/gpu_busy_percent", "99"}, {"card0/device/power/runtime_status", "suspended"}}
            << std::optional<int>();
        // A value that is not a number moves the reading on to the next card.
        QTest::newRow("malformed, next card wins")
            << FileMap{{"card0/device/gpu_busy_percent", "n/a"}, {"card1/device/gpu_busy_percent", "5"}}
            << std::optional(5);
        // A name with a dash after the card number is a connector, not a card.
        QTest::newRow("connectors are not cards")
            << FileMap{{"card0-DP-1/device/gpu_busy_percent", "44"}} << std::optional<int>();
        // Cards are taken in numeric order, so card2 is read before card10, though it sorts after
        // it as text.
        QTest::newRow("card2 before card10")
            << FileMap{{"card10/device/gpu_busy_percent", "10"}, {"card2/device/gpu_busy_percent", "2"}}
            << std::optional(2);
    }
    void graphicsLoad()
    {
        // FileMap is an alias because the comma inside QMap's arguments would split the QFETCH
        // macro's arguments.
        QFETCH(FileMap, files);
        QFETCH(std::optional<int>, expected);
        SysFixture sys;
        // Each key is a path under /sys/class/drm; a newline is added, as sysfs files end in one.
        for (auto it = files.begin(); it != files.end(); ++it)
            sys.write("/sys/class/drm/" + it.key(), it.value() + "\n");
        ProcSystemStats stats{SysRoot(sys.root())};
        QCOMPARE(stats.gpuUtilization(), expected);
    }

    void chipNameAndCores()
    {
        SysFixture sys;
        // Trailing spaces of the model name are trimmed, and the second processor repeats the same
        // name.
        sys.write("/proc/cpuinfo", "processor\t: 0\nvendor_id\t: AuthenticAMD\nmodel name\t: AMD EPYC 7B13 64-Core Processor  \n\n"
                                   "processor\t: 1\nmodel name\t: AMD EPYC 7B13 64-Core Processor\n");
        // 0-3 is 4 processors, 6 is 1 and 8-9 is 2, giving 7.
        sys.write("/sys/devices/system/cpu/online", "0-3,6,8-9\n");
        ProcSystemStats stats{SysRoot(sys.root())};
        QCOMPARE(stats.chipName(), std::optional<QString>(QStringLiteral("AMD EPYC 7B13 64-Core Processor")));
        QCOMPARE(stats.activeProcessorCount(), 7);
    }

    void chipNameFallsBackToTheBoard()
    {
        SysFixture sys;
        // A model name of only spaces counts as none, so the name comes from the device tree
        // model.
        sys.write("/proc/cpuinfo", "processor\t: 0\nBogoMIPS\t: 108.00\nmodel name\t:   \n");
        // The explicit length of 27 keeps the NUL byte and what follows it in the file; the name
        // must stop at the NUL.
        sys.write("/sys/firmware/devicetree/base/model", QByteArray("Raspberry Pi 4 Model B\0junk", 27));
        ProcSystemStats stats{SysRoot(sys.root())};
        QCOMPARE(stats.chipName(), std::optional<QString>(QStringLiteral("Raspberry Pi 4 Model B")));
        // The second call sees the file gone and gives no name, so chipName does not keep an
        // earlier answer.
        sys.remove("/sys/firmware/devicetree/base/model");
        QCOMPARE(stats.chipName(), std::optional<QString>());
    }

    void onlineProcessorList_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<std::optional<int>>("count");
        QTest::newRow("range") << QByteArray("0-7\n") << std::optional(8);
        QTest::newRow("single") << QByteArray("0") << std::optional(1);
        QTest::newRow("gaps") << QByteArray("0,2-3,5") << std::optional(4);
        // A range whose end is below its start, a word, a blank line and a count too large to hold
        // are all rejected.
        QTest::newRow("reversed") << QByteArray("3-1") << std::optional<int>();
        QTest::newRow("garbage") << QByteArray("all") << std::optional<int>();
        QTest::newRow("empty") << QByteArray("\n") << std::optional<int>();
        QTest::newRow("absurd") << QByteArray("0-99999999999") << std::optional<int>();
    }
    void onlineProcessorList()
    {
        QFETCH(QByteArray, list);
        QFETCH(std::optional<int>, count);
        QCOMPARE(ProcSystemStats::parseCpuList(list), count);
    }

    void mountTableUnescapesAndSkipsMalformedLines()
    {
        // \040 and \134 are mountinfo's octal escapes for a space and a backslash; the garbage
        // line and the line cut off after its fs type are skipped.
        const QByteArray table = "36 35 98:0 /mnt1 /mnt/My\\040Disk rw,noatime master:1 - ext3 /dev/root rw,errors=continue\n"
                                 "garbage\n"
                                 "37 35 98:1 / /short rw - ext4\n"              // truncated after the fstype
                                 "38 35 98:2 / /a\\134b rw - ext4 /dev/sdc1 rw\n"; // a backslash in the name
        const auto entries = ProcSystemStats::parseMountinfo(table);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].mountPoint, QStringLiteral("/mnt/My Disk"));
        QCOMPARE(entries[0].majorMinor, QStringLiteral("98:0"));
        QCOMPARE(entries[0].fsType, QStringLiteral("ext3"));
        QCOMPARE(entries[0].source, QStringLiteral("/dev/root"));
        QCOMPARE(entries[1].mountPoint, QStringLiteral("/a\\b"));
    }

    void volumesListOnlyLocalBrowsableDisks()
    {
        SysFixture sys;
        QByteArray table;
        // Each line below gives one reason to keep or leave out a mount; the expected list after
        // them shows which stay.
        table += mountLine(20, "0:21", "/proc", "proc", "proc");
        table += mountLine(21, "8:2", "/", "ext4", "/dev/sda2");
        table += mountLine(22, "8:1", "/boot/efi", "vfat", "/dev/sda1");
        table += mountLine(23, "0:24", "/dev/shm", "tmpfs", "tmpfs");
        table += mountLine(24, "0:24", "/dev/shm", "tmpfs", "tmpfs");
        table += mountLine(25, "7:0", "/snap/core/1", "squashfs", "/dev/loop0");
        // Its source is not a loop device path, yet the test expects it flagged as a disk image
        // like /mnt/image, and both share major number 7.
        table += mountLine(37, "7:2", "/opt/app", "squashfs", "/dev/mapper/app");
        table += mountLine(26, "7:1", "/mnt/image", "ext4", "/dev/loop1");
        table += mountLine(27, "0:50", "/net/share", "nfs4", "server:/export");
        table += mountLine(28, "0:51", "/mnt/auto", "autofs", "systemd-1");
        table += mountLine(29, "0:52", "/mnt/ssh", "fuse.sshfs", "/dev/fake-looking-source");
        table += mountLine(30, "8:2", "/etc/hosts", "ext4", "/dev/sda2");        // a container's bind-mounted file
        // /home and its snapshot subvolume share device 0:40, and only /home is expected in the
        // list.
        table += mountLine(31, "0:40", "/home", "btrfs", "/dev/nvme0n1p3");
        table += mountLine(32, "0:40", "/home/user/.snapshots", "btrfs", "/dev/nvme0n1p3");
        table += mountLine(33, "8:17", "/run/media/user/My\\040Stick", "vfat", "/dev/sdb1");
        // Even on a local disk, a mount under /run/user is expected to be hidden.
        table += mountLine(34, "8:33", "/run/user/1000/doc", "ext4", "/dev/sdc1");
        table += mountLine(35, "8:49", "/mnt/windows", "fuseblk", "/dev/sdd1");
        table += mountLine(36, "8:50", "/mnt/remote", "cifs", "/dev/sdd2");
        sys.write("/proc/self/mountinfo", table);
        for (const char* dir : {"/", "/boot/efi", "/dev/shm", "/snap/core/1", "/opt/app", "/mnt/image", "/net/share", "/mnt/auto", "/mnt/ssh",
                                "/home/user/.snapshots", "/run/media/user/My Stick", "/run/user/1000/doc", "/mnt/windows",
                                "/mnt/remote"})
            sys.makeDirectory(dir);
        // Unlike the other mount points, /etc/hosts exists as a plain file, and the test expects
        // it left out.
        sys.write("/etc/hosts", "127.0.0.1 localhost\n");

        // Labels, and the block devices behind the mounts.
        sys.write("/dev/sda2", "");
        sys.write("/dev/sdb1", "");
        // The label link's name carries \x20 for a space, which the test expects decoded to My
        // Stick.
        sys.link("/dev/disk/by-label/My\\x20Stick", "../../sdb1");
        sys.link("/dev/disk/by-label/root", "../../sda2");
        // This disk's path runs through a plain PCI and ATA chain and it reports removable 0, so
        // root is expected internal.
        const QString sata = "/sys/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda";
        sys.write(sata + "/removable", "0\n");
        sys.write(sata + "/sda2/partition", "2\n");
        sys.link("/sys/dev/block/8:2", "../../devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda/sda2");
        // This disk also reports removable 0, but its path runs through a USB controller, and the
        // stick is expected not internal.
        const QString usb = "/sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb";
        sys.write(usb + "/removable", "0\n");
        sys.write(usb + "/sdb1/partition", "1\n");
        sys.link("/sys/dev/block/8:17", "../../devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb/sdb1");
        const QString card = "/sys/devices/pci0000:00/0000:00:1c.0/mmc_host/mmc0/mmc0:0001/block/mmcblk0";
        // The card reports removable 1, so /mnt/windows on 8:49 is expected not internal.
        sys.write(card + "/removable", "1\n");
        sys.link("/sys/dev/block/8:49", "../../devices/pci0000:00/0000:00:1c.0/mmc_host/mmc0/mmc0:0001/block/mmcblk0");

        // / gets its own sizes and /home zero blocks; every other asked mount gets the recorder's
        // default answer.
        SpaceRecorder space{sys.root(), {{"/", {250000000, 100000000, 4096}}, {"/home", {0, 0, 4096}}}, {}};
        // The query points back at space, so space must live as long as stats uses it.
        ProcSystemStats stats{SysRoot(sys.root()), space.query()};
        const auto volumes = stats.mountedVolumes();
        QVERIFY(volumes);

        QStringList paths;
        for (const MountedVolume& volume : *volumes)
            paths << volume.path;
        // Left out: /proc, tmpfs, nfs4, autofs, sshfs and cifs by type; /boot/efi, the snap and
        // /run/user by path; the bind-mounted file; and the snapshot under /home on the same
        // device.
        QCOMPARE(paths, (QStringList{"/", "/opt/app", "/mnt/image", "/home", "/run/media/user/My Stick", "/mnt/windows"}));

        // Only local block-device filesystems were asked for their size; disk images weren't either.
        QCOMPARE(space.asked, (QStringList{"/", "/home", "/run/media/user/My Stick", "/mnt/windows"}));

        const MountedVolume& root = volumes->at(0);
        QCOMPARE(root.name, std::optional<QString>(QStringLiteral("root")));
        // Blocks times block size: 250000000 × 4096 bytes in total and 100000000 × 4096 available.
        QCOMPARE(root.totalBytes, std::optional<uint64_t>(uint64_t(250000000) * 4096));
        QCOMPARE(root.availableBytes, std::optional<uint64_t>(uint64_t(100000000) * 4096));
        QCOMPARE(root.isInternal, std::optional(true));
        QVERIFY(!root.isDiskImage);

        QVERIFY(volumes->at(1).isDiskImage);
        QVERIFY(volumes->at(2).isDiskImage);

        const MountedVolume& home = volumes->at(3);
        // No label link and no /sys/dev/block entry for 0:40, so name and internal stay unknown,
        // while the size is a real zero and not unknown.
        QCOMPARE(home.name, std::optional<QString>());
        QCOMPARE(home.isInternal, std::optional<bool>()); // no word from the system
        QCOMPARE(home.totalBytes, std::optional<uint64_t>(0));

        const MountedVolume& stick = volumes->at(4);
        QCOMPARE(stick.name, std::optional<QString>(QStringLiteral("My Stick")));
        QCOMPARE(stick.isInternal, std::optional(false)); // behind a USB bridge

        QCOMPARE(volumes->at(5).isInternal, std::optional(false)); // a removable card
    }

    void unreadableMountTableGivesNoList()
    {
        SysFixture sys;
        // Without mountinfo there is no list at all; an empty file gives an empty list, which is a
        // different answer.
        ProcSystemStats stats{SysRoot(sys.root())};
        QCOMPARE(stats.mountedVolumes(), std::optional<QList<MountedVolume>>());
        sys.write("/proc/self/mountinfo", "");
        QCOMPARE(stats.mountedVolumes(), std::optional(QList<MountedVolume>()));
    }

    void failedSizeQueryLeavesTheSizeUnknown()
    {
        SysFixture sys;
        sys.write("/proc/self/mountinfo", mountLine(1, "8:1", "/data", "xfs", "/dev/sdx1"));
        sys.makeDirectory("/data");
        // A query that always fails: the volume is still listed, with its size left unknown.
        ProcSystemStats stats{SysRoot(sys.root()), [](const QString&) { return std::optional<ProcSystemStats::FilesystemSpace>(); }};
        const auto volumes = stats.mountedVolumes();
        QVERIFY(volumes);
        QCOMPARE(volumes->size(), 1);
        QCOMPARE(volumes->at(0).totalBytes, std::optional<uint64_t>());
    }

    void filesystemKinds_data()
    {
        QTest::addColumn<QString>("fsType");
        QTest::addColumn<bool>("listable");
        // Local block-backed kinds are listable, including FUSE over a block device and squashfs
        // images.
        for (const char* local : {"ext4", "xfs", "btrfs", "vfat", "exfat", "ntfs3", "fuseblk", "squashfs", "f2fs"})
            QTest::newRow(local) << QString(local) << true;
        // Network, automount, plain FUSE, memory and overlay kinds are refused, and so is the
        // empty string, whose row is named empty.
        for (const char* refused : {"nfs", "nfs4", "cifs", "smb3", "autofs", "fuse", "fuse.sshfs", "9p", "ceph", "tmpfs", "overlay", ""})
            QTest::newRow(refused[0] ? refused : "empty") << QString(refused) << false;
    }
    void filesystemKinds()
    {
        QFETCH(QString, fsType);
        QTEST(ProcSystemStats::isListableFilesystem(fsType), "listable");
    }

    void hiddenMountPoints_data()
    {
        QTest::addColumn<QString>("mountPoint");
        QTest::addColumn<bool>("hidden");
        // Hidden paths match by whole path component, so /bootstrap is not taken as lying under
        // /boot.
        QTest::newRow("root") << "/" << false;
        QTest::newRow("boot") << "/boot" << true;
        QTest::newRow("efi under boot") << "/boot/efi" << true;
        QTest::newRow("bootstrap is not boot") << "/bootstrap" << false;
        QTest::newRow("snap") << "/snap/firefox/123" << true;
        QTest::newRow("var snap") << "/var/snap/lxd/common" << true;
        // /run/user is hidden, while /run/media and /media stay visible.
        QTest::newRow("runtime") << "/run/user/1000" << true;
        QTest::newRow("removable media") << "/run/media/anna/USB" << false;
        QTest::newRow("media") << "/media/anna/USB" << false;
    }
    void hiddenMountPoints()
    {
        QFETCH(QString, mountPoint);
        QTEST(ProcSystemStats::isHiddenMountPoint(mountPoint), "hidden");
    }

    void thisMachineGivesSaneFigures()
    {
        // Default-constructed, so it reads the real proc and sys files of this machine.
        ProcSystemStats stats;
        const auto times = stats.cpuTimes();
        QVERIFY(times);
        QVERIFY(times->idle > 0);
        const auto memory = stats.memory();
        QVERIFY(memory);
        QVERIFY(memory->usedBytes < memory->physicalBytes);
        QVERIFY(stats.activeProcessorCount() >= 1);
        const auto volumes = stats.mountedVolumes();
        QVERIFY(volumes);
        // The list is required to be non-empty only when the root filesystem is on a block device.
        if (rootIsOnABlockDevice())
            QVERIFY(!volumes->isEmpty());
    }
};

// Nothing here needs a GUI, so the test runs under a QCoreApplication.
QTEST_GUILESS_MAIN(ProcSystemStatsTest)
#include "tst_procsystemstats.moc"
