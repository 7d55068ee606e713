/*
 * Tests the POSIX file operations and the freedesktop Trash against real folders in a TrayFixture,
 * made fresh in each test. Each operation reports a FileOps::Result, and the tests check both that
 * value and what is left on disk, including that a refused or failed call leaves its source as it
 * was. copyTree can fill a CopyRecord, and removeCopied takes that record to delete from the
 * source only what still matches the copy. Tests that need /dev/shm on a second file system, or
 * root to mount a small tmpfs, skip themselves when that is not available.
 */
#include "platform/linux/FreedesktopTrash.h"
#include "platform/linux/PosixFileOps.h"
#include "support/TrayFixture.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using Result = FileOps::Result;
// Registers Result so it can be a QTest data column, as in trashThatCannotTakeTheEntryLeavesIt.
Q_DECLARE_METATYPE(FileOps::Result)

namespace {

// Uses lstat so a link reports its own mode; a path that cannot be stated gives 0, which never
// equals the directory mode it is compared with.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

/// The lines of a `.trashinfo` record.
QList<QByteArray> recordLines(const QString& trash, const QString& name)
{
    // A record ending in a newline splits into one extra, empty element, which is why a complete
    // record gives four lines.
    return TrayFixture::read(trash + "/info/" + name + ".trashinfo").split('\n');
}

} // namespace

class PosixFileOpsTest : public QObject {
    Q_OBJECT
private slots:
    void renameNeverReplaces_data()
    {
        QTest::addColumn<bool>("folders");
        QTest::newRow("files") << false;
        QTest::newRow("folders") << true;
    }
    // With folders each name is a directory holding inner, so contents are checked through that
    // file.
    void renameNeverReplaces()
    {
        QFETCH(bool, folders);
        TrayFixture fx;
        PosixFileOps ops;
        auto make = [&](const QString& path, const QByteArray& content) {
            if (folders)
                TrayFixture::write(path + "/inner", content);
            else
                TrayFixture::write(path, content);
        };
        make(fx.out("a"), "mine");
        make(fx.out("b"), "theirs");
        // Exists, and both sides keep their content: nothing is overwritten.
        QCOMPARE(ops.renameNoReplace(fx.out("a"), fx.out("b")), Result::Exists);
        const QString inner = folders ? "/inner" : "";
        QCOMPARE(TrayFixture::read(fx.out("b") + inner), QByteArray("theirs"));
        QCOMPARE(TrayFixture::read(fx.out("a") + inner), QByteArray("mine"));
        // A free target name succeeds and leaves nothing at the old name.
        QCOMPARE(ops.renameNoReplace(fx.out("a"), fx.out("c")), Result::Ok);
        QCOMPARE(TrayFixture::read(fx.out("c") + inner), QByteArray("mine"));
        QVERIFY(!TrayFixture::exists(fx.out("a")));
    }

    void danglingLinkCountsAsTaken()
    {
        TrayFixture fx;
        PosixFileOps ops;
        // A link whose target does not exist.
        QVERIFY(::symlink("/nonexistent/target", QFile::encodeName(fx.out("dangling")).constData()) == 0);
        // exists looks at the link itself and not at its target, so a dangling link counts as a
        // taken name.
        QVERIFY(ops.exists(fx.out("dangling")));
        QVERIFY(!ops.exists(fx.out("nothing")));
        TrayFixture::write(fx.out("a"));
        // Renaming onto it is refused and the link is still a link afterwards.
        QCOMPARE(ops.renameNoReplace(fx.out("a"), fx.out("dangling")), Result::Exists);
        QVERIFY(TrayFixture::isLink(fx.out("dangling")));
    }

    void renameAcrossFileSystemsIsReported()
    {
        TrayFixture fx;
        QTemporaryDir shm(QStringLiteral("/dev/shm/qh-fileops-XXXXXX"));
        // Skips when /dev/shm cannot be used or is on the same device as the fixture's outside
        // folder, since then the rename would simply succeed.
        if (!shm.isValid() || deviceOf(shm.path()) == deviceOf(fx.outside))
            QSKIP("needs /dev/shm on another file system than the temporary folder");
        PosixFileOps ops;
        TrayFixture::write(fx.out("a"), "data");
        // The rename reports CrossDevice and does not move the data by copying; the source keeps
        // its content.
        QCOMPARE(ops.renameNoReplace(fx.out("a"), shm.filePath("a")), Result::CrossDevice);
        QCOMPARE(TrayFixture::read(fx.out("a")), QByteArray("data"));
    }

    void copyTreeKeepsLinksAndLeavesOutSpecialFiles()
    {
        TrayFixture fx;
        PosixFileOps ops;
        const QString source = fx.out("folder");
        TrayFixture::write(source + "/a.txt", "alpha");
        TrayFixture::write(source + "/sub/b.bin", QByteArray(200000, 'b'));
        ::chmod(QFile::encodeName(source + "/a.txt").constData(), 0640);
        // A link to an absolute path, which the copy must reproduce as a link instead of following
        // it.
        QVERIFY(::symlink("/etc", QFile::encodeName(source + "/link-to-etc").constData()) == 0);
        // A fifo, which the copy must leave out without failing.
        QVERIFY(::mkfifo(QFile::encodeName(source + "/fifo").constData(), 0600) == 0);

        QCOMPARE(ops.copyTree(source, fx.out("copy")), Result::Ok);
        QCOMPARE(TrayFixture::read(fx.out("copy/a.txt")), QByteArray("alpha"));
        QCOMPARE(TrayFixture::read(fx.out("copy/sub/b.bin")), QByteArray(200000, 'b'));
        // The 0640 set above carries over to the copy.
        QCOMPARE(QFileInfo(fx.out("copy/a.txt")).permissions(), QFileInfo(source + "/a.txt").permissions());
        QVERIFY(TrayFixture::isLink(fx.out("copy/link-to-etc")));
        QCOMPARE(QFileInfo(fx.out("copy/link-to-etc")).symLinkTarget(), QStringLiteral("/etc"));
        // The fifo is left out while the copy as a whole still reports Ok.
        QVERIFY(!TrayFixture::exists(fx.out("copy/fifo")));
        // The source is untouched.
        QCOMPARE(TrayFixture::allEntries(source), (QStringList{"a.txt", "fifo", "link-to-etc", "sub"}));
    }

    void copyTreeRefusesAnExistingTargetAndATopLevelFifo()
    {
        TrayFixture fx;
        PosixFileOps ops;
        TrayFixture::write(fx.out("a"), "new");
        TrayFixture::write(fx.out("b"), "old");
        // An existing target is refused with Exists and its old content kept.
        QCOMPARE(ops.copyTree(fx.out("a"), fx.out("b")), Result::Exists);
        QCOMPARE(TrayFixture::read(fx.out("b")), QByteArray("old"));
        QVERIFY(::mkfifo(QFile::encodeName(fx.out("fifo")).constData(), 0600) == 0);
        // A fifo at the top of the copy is not skipped as one inside a tree is; the call fails.
        QCOMPARE(ops.copyTree(fx.out("fifo"), fx.out("fifo-copy")), Result::Failed);
    }

    void copyTreeReportsAFullDisk()
    {
        TrayFixture fx;
        // A small tmpfs under the fixture's root; mounting it needs root, so otherwise the test is
        // skipped.
        SmallTmpfs small(fx.root.filePath("small"));
        if (!small.isMounted())
            QSKIP("mounting a small tmpfs needs root");
        PosixFileOps ops;
        TrayFixture::write(fx.out("big"), QByteArray(1024 * 1024, 'x'));
        // The test expects the 1 MiB file not to fit: the copy reports Failed and the source keeps
        // all 1048576 bytes.
        QCOMPARE(ops.copyTree(fx.out("big"), fx.root.filePath("small/big")), Result::Failed);
        QCOMPARE(TrayFixture::read(fx.out("big")).size(), 1024 * 1024);
    }

    void removeTreeRemovesALinkAsALink()
    {
        TrayFixture fx;
        PosixFileOps ops;
        TrayFixture::write(fx.out("precious/keep.txt"), "keep");
        TrayFixture::write(fx.out("victim/inner/x"), "x");
        // One link to precious sits deep inside the tree that will be removed, another stands
        // alone at the top.
        QVERIFY(::symlink(QFile::encodeName(fx.out("precious")).constData(),
                          QFile::encodeName(fx.out("victim/inner/link")).constData()) == 0);
        QVERIFY(::symlink(QFile::encodeName(fx.out("precious")).constData(),
                          QFile::encodeName(fx.out("top-link")).constData()) == 0);

        // Removing a link removes only the link, and removing the tree does not follow its inner
        // link; keep.txt shows precious survived both.
        QCOMPARE(ops.removeTree(fx.out("top-link")), Result::Ok);
        QCOMPARE(ops.removeTree(fx.out("victim")), Result::Ok);
        QVERIFY(!TrayFixture::exists(fx.out("top-link")));
        QVERIFY(!TrayFixture::exists(fx.out("victim")));
        QCOMPARE(TrayFixture::read(fx.out("precious/keep.txt")), QByteArray("keep"));
    }

    // Each row names what changes in the source after it was copied and lists the relative paths
    // removeCopied must leave there; an empty list means the whole source folder goes.
    void removeCopiedRemovesOnlyWhatTheCopyHolds_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("nothing") << "nothing" << QStringList{};
        // The fifo exists before the copy; since copyTree leaves fifos out it is not in the
        // record, so it and its folder stay.
        QTest::newRow("fifo") << "fifo" << QStringList{"sub", "sub/pipe"};
        // The rows from here change the source after the copy, so the record no longer matches:
        // the changed entry stays, and so does sub, which is then not empty.
        QTest::newRow("new file in a copied folder") << "new file" << QStringList{"sub", "sub/new.txt"};
        QTest::newRow("file replaced") << "replaced file" << QStringList{"sub", "sub/b.txt"};
        QTest::newRow("file grown") << "grown file" << QStringList{"sub", "sub/b.txt"};
        QTest::newRow("folder replaced") << "replaced folder" << QStringList{"sub", "sub/b.txt"};
        // The link name now points somewhere else and is left, while sub, untouched in this row,
        // is removed.
        QTest::newRow("link replaced") << "replaced link" << QStringList{"link"};
    }
    void removeCopiedRemovesOnlyWhatTheCopyHolds()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QStringList, left);
        TrayFixture fx;
        PosixFileOps ops;
        const QString source = fx.out("moved");
        TrayFixture::write(source + "/a.txt", "a");
        TrayFixture::write(source + "/sub/b.txt", "b");
        TrayFixture::write(source + "/plain/deep/c.txt", "c");
        QCOMPARE(::symlink("a.txt", QFile::encodeName(source + "/link").constData()), 0);
        if (meanwhile == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(source + "/sub/pipe").constData(), 0600), 0);

        // Filled by copyTree with one key per copied path, relative to the source and in bytes;
        // the empty key stands for the source folder itself.
        FileOps::CopyRecord copied;
        QCOMPARE(ops.copyTree(source, fx.out("copy"), &copied), Result::Ok);
        QStringList recorded;
        for (const QByteArray& path : copied.keys())
            recorded << QString::fromUtf8(path);
        recorded.sort();
        // The fifo row expects this same list, which shows the fifo never entered the record.
        QCOMPARE(recorded, (QStringList{"", "a.txt", "link", "plain", "plain/deep", "plain/deep/c.txt", "sub",
                                        "sub/b.txt"}));

        // What another program does while the copy runs, once the entries concerned are copied.
        if (meanwhile == "new file") {
            TrayFixture::write(source + "/sub/new.txt", "new");
        } else if (meanwhile == "replaced file") {
            TrayFixture::write(source + "/sub/b.new", "B");
            // Renaming over the old name puts a different file with new content at sub/b.txt.
            QCOMPARE(::rename(QFile::encodeName(source + "/sub/b.new").constData(),
                              QFile::encodeName(source + "/sub/b.txt").constData()), 0);
        } else if (meanwhile == "grown file") {
            QFile grown(source + "/sub/b.txt");
            // The same file, grown by four bytes, so it no longer matches what was copied.
            QVERIFY(grown.open(QIODevice::Append));
            grown.write("more");
        } else if (meanwhile == "replaced folder") {
            // The whole sub folder moves outside the source and a new one takes its name, so only
            // the new one is looked at below.
            QVERIFY(QDir().rename(source + "/sub", fx.out("elsewhere")));
            TrayFixture::write(source + "/sub/b.txt", "B");
        } else if (meanwhile == "replaced link") {
            // A new link to sub is renamed over link, so that name now points to a different
            // target than the copied one.
            QCOMPARE(::symlink("sub", QFile::encodeName(source + "/link.new").constData()), 0);
            QCOMPARE(::rename(QFile::encodeName(source + "/link.new").constData(),
                              QFile::encodeName(source + "/link").constData()), 0);
        }

        // Ok only when everything went; anything left makes the call report Failed.
        QCOMPARE(ops.removeCopied(source, copied), left.isEmpty() ? Result::Ok : Result::Failed);
        QStringList remaining;
        // Hidden and System are needed so that dotfiles and the fifo, which QDir counts as a
        // system entry, are listed too.
        QDirIterator it(source, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            remaining << QDir(source).relativeFilePath(it.next());
        remaining.sort();
        QCOMPARE(remaining, left);
        // The source folder itself is removed only when nothing is left in it.
        QCOMPARE(TrayFixture::exists(source), !left.isEmpty());
        if (meanwhile == "new file")
            QCOMPARE(TrayFixture::read(source + "/sub/new.txt"), QByteArray("new"));
        // The copy is whole whatever stayed behind.
        QCOMPARE(TrayFixture::read(fx.out("copy/sub/b.txt")), QByteArray("b"));
        QCOMPARE(TrayFixture::read(fx.out("copy/plain/deep/c.txt")), QByteArray("c"));
    }

    void removeTreeRemovesEverything()
    {
        TrayFixture fx;
        PosixFileOps ops;
        TrayFixture::write(fx.out("gone/a.txt"), "a");
        TrayFixture::write(fx.out("gone/sub/b.txt"), "b");
        // removeTree deletes a fifo as well, unlike copyTree, which leaves it out.
        QCOMPARE(::mkfifo(QFile::encodeName(fx.out("gone/sub/pipe")).constData(), 0600), 0);
        QCOMPARE(ops.removeTree(fx.out("gone")), Result::Ok);
        QVERIFY(!TrayFixture::exists(fx.out("gone")));
    }

    void trashKeepsARecordToRestoreFrom_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("encodedName");
        QTest::addColumn<bool>("folder");
        // Each name is paired with the percent-encoded form it must take on the record's Path
        // line.
        QTest::newRow("plain") << "notes.txt" << QByteArray("notes.txt") << false;
        QTest::newRow("folder") << "Project" << QByteArray("Project") << true;
        QTest::newRow("space") << "my file.txt" << QByteArray("my%20file.txt") << false;
        // Newline, percent sign, brackets and equals sign are all encoded, so the encoded name
        // stays on one line and brings no [, ] or = of its own.
        QTest::newRow("newline") << "two\nlines" << QByteArray("two%0Alines") << false;
        QTest::newRow("percent") << "100%.txt" << QByteArray("100%25.txt") << false;
        QTest::newRow("record syntax") << "x\n[Trash Info]\nPath=etc" << QByteArray("x%0A%5BTrash%20Info%5D%0APath%3Detc")
                                        << false;
        // A non-ASCII name is encoded byte by byte from its UTF-8 form.
        QTest::newRow("unicode") << "日本" << QByteArray("%E6%97%A5%E6%9C%AC") << false;
    }
    void trashKeepsARecordToRestoreFrom()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, encodedName);
        QFETCH(bool, folder);
        TrayFixture fx;
        // A data home that does not exist yet: the Trash makes it, private like its own folders.
        const QString dataHome = fx.root.filePath("home/.local/share");
        const QString trash = dataHome + "/Trash";
        const QString original = fx.out(name);
        TrayFixture::write(folder ? original + "/inside.txt" : original, "payload");

        // One second of slack on each side, because DeletionDate is written in whole seconds.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        QCOMPARE(FreedesktopTrash(trash).moveToTrash(original), Result::Ok);
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);

        QVERIFY(!TrayFixture::exists(original));
        QCOMPARE(TrayFixture::read(trash + "/files/" + name + (folder ? "/inside.txt" : "")), QByteArray("payload"));
        // The data home, the Trash and its files and info folders must all be made with mode 0700
        // and no other bits.
        for (const QString& path : {dataHome, trash, trash + "/files", trash + "/info"})
            QCOMPARE(modeOf(path), mode_t(S_IFDIR | 0700));
        // Exactly one record, named after the trashed entry.
        QCOMPARE(TrayFixture::allEntries(trash + "/info"), QStringList{name + ".trashinfo"});

        const QList<QByteArray> lines = recordLines(trash, name);
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QByteArray("[Trash Info]"));
        // The folder part keeps its slashes, and the name part comes from the row; mid(5) below
        // skips the five characters of Path=.
        QCOMPARE(lines[1], "Path=" + QUrl::toPercentEncoding(QFile::encodeName(fx.outside), "/") + '/' + encodedName);
        QCOMPARE(QUrl::fromPercentEncoding(lines[1].mid(5)), original);
        QVERIFY(lines[2].startsWith("DeletionDate="));
        // mid(13) skips the 13 characters of DeletionDate=; the date is read as local time with no
        // zone.
        const QDateTime deleted = QDateTime::fromString(QString::fromLatin1(lines[2].mid(13)), "yyyy-MM-dd'T'hh:mm:ss");
        QVERIFY2(deleted.isValid() && deleted >= before && deleted <= after, lines[2].constData());
        // The record ends in a newline, which leaves this last element empty.
        QCOMPARE(lines[3], QByteArray());
    }

    void trashNeverReusesAName()
    {
        TrayFixture fx;
        const QString trash = fx.root.filePath("Trash");
        FreedesktopTrash bin(trash);
        TrayFixture::write(fx.out("a"), "first");
        QCOMPARE(bin.moveToTrash(fx.out("a")), Result::Ok);
        TrayFixture::write(fx.out("a"), "second");
        // A second entry named a goes in as a.2, and the first stays where it was.
        QCOMPARE(bin.moveToTrash(fx.out("a")), Result::Ok);
        // An entry left in files/ without its record is not replaced either.
        TrayFixture::write(trash + "/files/b", "orphan");
        TrayFixture::write(fx.out("b"), "b");
        // files/b has no record but still counts as taken, so the new b becomes b.2 and no
        // b.trashinfo is written.
        QCOMPARE(bin.moveToTrash(fx.out("b")), Result::Ok);

        QCOMPARE(TrayFixture::read(trash + "/files/a"), QByteArray("first"));
        QCOMPARE(TrayFixture::read(trash + "/files/a.2"), QByteArray("second"));
        QCOMPARE(TrayFixture::read(trash + "/files/b"), QByteArray("orphan"));
        QCOMPARE(TrayFixture::read(trash + "/files/b.2"), QByteArray("b"));
        QCOMPARE(TrayFixture::allEntries(trash + "/info"),
                 (QStringList{"a.2.trashinfo", "a.trashinfo", "b.2.trashinfo"}));
        // The a.2 record holds the original path of a, not the name it has in the Trash.
        QCOMPARE(recordLines(trash, "a.2")[1], "Path=" + QUrl::toPercentEncoding(QFile::encodeName(fx.out("a")), "/"));
    }

    void recordsLeftWithoutTheirEntryAreRemovedOnlyWhenTheyAreOurs_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<bool>("entryThere");
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("removed");
        // A record is removed only when all hold: its Path lies directly in the tray folder, its
        // entry is absent from files, and it is old enough, where 120 s is and 5 s is not.
        QTest::newRow("from the folder, left behind") << "tray/" << false << 120 << true;
        QTest::newRow("its entry in the Trash") << "tray/" << true << 120 << false;
        QTest::newRow("still being written") << "tray/" << false << 5 << false;
        QTest::newRow("from another folder") << "elsewhere/" << false << 120 << false;
        // Neither a subfolder of tray nor a sibling whose name begins with tray counts as being in
        // it.
        QTest::newRow("from a folder inside") << "tray/sub/" << false << 120 << false;
        QTest::newRow("from a folder named alike") << "tray 2/" << false << 120 << false;
    }
    void recordsLeftWithoutTheirEntryAreRemovedOnlyWhenTheyAreOurs()
    {
        QFETCH(QString, origin);
        QFETCH(bool, entryThere);
        QFETCH(int, ageSeconds);
        QFETCH(bool, removed);
        TrayFixture fx;
        const QString trash = fx.root.filePath("Trash");
        const QString tray = fx.root.filePath("tray");
        // A program that ended between writing the record and moving its entry in, whose
        // entry (a name with a space and a '%') is still where it was.
        const QString original = fx.root.filePath(origin + "a 100%.txt");
        TrayFixture::write(original, "kept");
        // The Path is percent-encoded, so matching it against the tray folder needs the space and
        // the percent sign decoded.
        TrayFixture::write(trash + "/info/a 100%.txt.trashinfo",
                           "[Trash Info]\nPath=" + QUrl::toPercentEncoding(QFile::encodeName(original), "/")
                               + "\nDeletionDate=2026-01-01T00:00:00\n");
        TrayFixture::write(trash + "/files/other", "other");
        if (entryThere)
            TrayFixture::write(trash + "/files/a 100%.txt", "trashed");
        QFile record(trash + "/info/a 100%.txt.trashinfo");
        QVERIFY(record.open(QIODevice::ReadWrite));
        // Age is set through the record's modification time, not through its DeletionDate line.
        QVERIFY(record.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
        record.close();

        // Only records are touched: the original and the other Trash entry must stay.
        FreedesktopTrash(trash).removeUnfinishedRecords(tray);
        QCOMPARE(TrayFixture::exists(record.fileName()), !removed);
        QCOMPARE(TrayFixture::read(original), QByteArray("kept"));
        QCOMPARE(TrayFixture::read(trash + "/files/other"), QByteArray("other"));
    }

    void trashThatCannotTakeTheEntryLeavesIt_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<Result>("expected");
        QTest::newRow("Trash is a file") << "Trash file" << Result::Failed;
        QTest::newRow("files is a file") << "files file" << Result::Failed;
        QTest::newRow("data home is a file") << "data home file" << Result::Failed;
        QTest::newRow("another file system") << "other device" << Result::CrossDevice;
        // No entry exists at the source path, so nothing can move and the call fails.
        QTest::newRow("nothing to trash") << "missing" << Result::Failed;
    }
    void trashThatCannotTakeTheEntryLeavesIt()
    {
        QFETCH(QString, obstacle);
        QFETCH(Result, expected);
        TrayFixture fx;
        QTemporaryDir shm(QStringLiteral("/dev/shm/qh-trash-XXXXXX"));
        QString trash = fx.root.filePath("share/Trash");
        if (obstacle == "Trash file")
            TrayFixture::write(trash, "not a folder");
        else if (obstacle == "files file")
            TrayFixture::write(trash + "/files", "not a folder");
        else if (obstacle == "data home file")
            TrayFixture::write(fx.root.filePath("share"), "not a folder");
        else if (obstacle == "other device") {
            // This row points the Trash at /dev/shm and needs it on another file system than the
            // entry.
            if (!shm.isValid() || deviceOf(shm.path()) == deviceOf(fx.outside))
                QSKIP("needs /dev/shm on another file system than the temporary folder");
            trash = shm.filePath("Trash");
        }
        if (obstacle != "missing")
            TrayFixture::write(fx.out("keep me"), "keep");

        const QString cwd = QDir::currentPath();
        // Working inside the fixture's root means a path taken relative to the current folder
        // would land there, where the check below looks for a stray files folder.
        QVERIFY(QDir::setCurrent(fx.root.path()));
        const Result result = FreedesktopTrash(trash).moveToTrash(fx.out("keep me"));
        // Restored before any QCOMPARE, since a failing one returns from the test at once and
        // would leave the working folder changed.
        QVERIFY(QDir::setCurrent(cwd));
        QCOMPARE(result, expected);
        // Except in the missing row, the entry stays with its content.
        if (obstacle != "missing")
            QCOMPARE(TrayFixture::read(fx.out("keep me")), QByteArray("keep"));
        // Nothing lands beside the current folder, and no record stays without its entry.
        QVERIFY(!TrayFixture::exists(fx.root.filePath("files")));
        // No record may be left in info for an entry that never moved.
        QVERIFY(TrayFixture::allEntries(trash + "/info").isEmpty());
    }

    void arrivalTimeFollowsARenameNotTheContent()
    {
        TrayFixture fx;
        PosixFileOps ops;
        TrayFixture::write(fx.out("old"));
        // A modification time long before the rename.
        const QDateTime past(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
        QFile file(fx.out("old"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(past, QFileDevice::FileModificationTime));
        file.close();
        // value() throws on an empty result, so a missing arrival time cannot pass silently.
        const int64_t before = ops.arrivalTime(fx.out("old")).value();
        QCOMPARE(ops.renameNoReplace(fx.out("old"), fx.out("moved")), Result::Ok);
        const int64_t after = ops.arrivalTime(fx.out("moved")).value();
        QVERIFY(after >= before);
        // arrivalTime is in nanoseconds, hence milliseconds times 1'000'000; it must be later than
        // the old modification time, so it follows the rename and not the content.
        QVERIFY(after > past.toMSecsSinceEpoch() * 1'000'000);
        // A path that does not exist gives an empty optional.
        QVERIFY(!ops.arrivalTime(fx.out("missing")));
    }

    void makeDirectoryIsExclusive()
    {
        TrayFixture fx;
        PosixFileOps ops;
        QCOMPARE(ops.makeDirectory(fx.out("New Folder")), Result::Ok);
        // makeDirectory is exclusive and reports Exists the second time.
        QCOMPARE(ops.makeDirectory(fx.out("New Folder")), Result::Exists);
        QCOMPARE(ops.makePrivatePath(fx.root.filePath("a/b/c")), Result::Ok);
        // makePrivatePath makes the missing parents and succeeds again on a path that already
        // exists.
        QCOMPARE(ops.makePrivatePath(fx.root.filePath("a/b/c")), Result::Ok);
        // 0x0077 covers the group and other bits of QFileDevice::Permissions, which must all be
        // clear.
        QCOMPARE(QFileInfo(fx.root.filePath("a/b/c")).permissions() & 0x0077, QFileDevice::Permissions());
        QVERIFY(ops.isDirectory(fx.root.filePath("a/b/c")));
    }
};

// Nothing here needs a GUI, so the test runs under a QCoreApplication.
QTEST_GUILESS_MAIN(PosixFileOpsTest)
#include "tst_posixfileops.moc"
