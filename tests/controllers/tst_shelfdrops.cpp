// Drops on their way into the tray folder, on their own: the entries a drop takes and refuses,
// free names, copies and moves on the worker (across file systems too), failures that leave the
// source as it was and no partial copy, abandoning a drop under way, and drops the folder cannot
// store. The folders are real and temporary; file-system failures are injected where needed.

#include "controllers/ShelfDrops.h"
#include "support/FaultyFileOps.h"
#include "support/TemporaryDataHome.h"
#include "support/TrayFixture.h"
#include "support/WorkersIdle.h"

#include <QSemaphore>
#include <QtTest>

#include <atomic>
#include <memory>
#include <optional>

#include <sys/mount.h>
#include <sys/stat.h>

using Result = FileOps::Result;

namespace {

/// A copy held at its end (everything written, nothing placed yet) on whichever thread runs it,
/// until the test lets it go; it gives up waiting after 2 s.
struct HeldCopy {
    QSemaphore started;
    QSemaphore release;
    std::atomic_bool finished = false;

    FaultyFileOps::PairHook hook()
    {
        return [this](const QString&, const QString&) {
            started.release();
            release.tryAcquire(1, 2000);
            finished = true;
            return std::optional<Result>();
        };
    }
};

/// Hands `drops` one drop and waits until it has landed. False when it is still under way after 10 s.
bool takeDrops(ShelfDrops& drops, const QList<QUrl>& urls, bool move, qint64 limit = 12)
{
    drops.add(urls, move, limit);
    return QTest::qWaitFor([&drops] { return !drops.isStoring(); }, 10000);
}

/// The drops of a tray folder over real temporary folders; `changes` counts the landings that
/// stored something, as the tray reports them.
struct Tray {
    TrayFixture fx;
    FaultyFileOps ops;
    std::unique_ptr<ShelfDrops> drops = std::make_unique<ShelfDrops>(ops, fx.tray);
    int changes = 0;
    QList<QSet<QString>> landings;

    Tray()
    {
        drops->onLanding = [this](const QSet<QString>& keep) { landings << keep; };
        drops->onStored = [this] { ++changes; };
    }

    bool take(const QList<QUrl>& urls, bool move) { return takeDrops(*drops, urls, move); }

    /// What the folder lists: its entries but hidden ones, by name.
    QStringList names() const
    {
        QStringList result = TrayFixture::allEntries(fx.tray);
        result.removeIf([](const QString& name) { return name.startsWith(QLatin1Char('.')); });
        return result;
    }

    /// Drops a 100 kB file whose copy is held at its end; renames out of the outside folder fail
    /// as across file systems, so a move copies as well.
    std::shared_ptr<HeldCopy> dropHeldCopy(bool move)
    {
        TrayFixture::write(fx.out("large.bin"), QByteArray(100000, 'l'));
        renamesFromCrossDevice(fx.outside);
        auto held = std::make_shared<HeldCopy>();
        ops.afterCopy = held->hook();
        drops->add({fx.outUrl("large.bin")}, move, 12);
        return held;
    }

    /// Renames of anything below `folder` fail as renames across file systems do.
    void renamesFromCrossDevice(const QString& folder)
    {
        ops.onRename = [folder](const QString& from, const QString&) {
            return from.startsWith(folder) ? std::optional(Result::CrossDevice) : std::nullopt;
        };
    }
};

void copyOrMoveAcross()
{
    QTest::addColumn<bool>("move");
    QTest::newRow("copy") << false;
    QTest::newRow("move across file systems") << true;
}

} // namespace

class ShelfDropsTest : public QObject {
    Q_OBJECT
private slots:
    void dropsGetFreeNames_data()
    {
        QTest::addColumn<QStringList>("inTray");
        QTest::addColumn<QString>("dropped");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("stored");
        QTest::newRow("free") << QStringList{} << "a.txt" << false << "a.txt";
        QTest::newRow("next number") << QStringList{"a.txt", "a 1.txt"} << "a.txt" << false << "a 2.txt";
        QTest::newRow("no extension") << QStringList{"Makefile"} << "Makefile" << false << "Makefile 1";
        QTest::newRow("double extension") << QStringList{"x.tar.gz"} << "x.tar.gz" << false << "x.tar 1.gz";
        QTest::newRow("folder") << QStringList{"Notes"} << "Notes" << true << "Notes 1";
        QTest::newRow("trailing dot") << QStringList{"odd."} << "odd." << false << "odd. 1";
        QTest::newRow("hidden clash") << QStringList{".x", "x"} << "x" << false << "x 1";
        QTest::newRow("newline") << QStringList{} << "two\nlines.txt" << false << "two\nlines.txt";
        QTest::newRow("url characters") << QStringList{"100% #1?.txt"} << "100% #1?.txt" << false << "100% #1? 1.txt";
        QTest::newRow("shell text") << QStringList{} << "$(rm -rf ~);`x`.sh" << false << "$(rm -rf ~);`x`.sh";
        QTest::newRow("dash") << QStringList{} << "-rf" << false << "-rf";
        QTest::newRow("unicode") << QStringList{"日本語.txt"} << "日本語.txt" << false << "日本語 1.txt";
    }

    void dropsGetFreeNames()
    {
        QFETCH(QStringList, inTray);
        QFETCH(QString, dropped);
        QFETCH(bool, folder);
        QFETCH(QString, stored);
        for (bool move : {false, true}) {
            Tray t;
            for (const QString& name : inTray)
                TrayFixture::write(t.fx.in(name), "old");
            if (folder)
                TrayFixture::write(t.fx.out(dropped) + "/inside.txt", "new");
            else
                TrayFixture::write(t.fx.out(dropped), "new");
            QVERIFY(t.take({t.fx.outUrl(dropped)}, move));
            QCOMPARE(t.changes, 1);
            QVERIFY(t.names().contains(stored));
            QCOMPARE(TrayFixture::read(t.fx.in(stored) + (folder ? "/inside.txt" : "")), QByteArray("new"));
            for (const QString& name : inTray)
                QCOMPARE(TrayFixture::read(t.fx.in(name)), QByteArray("old"));
            QCOMPARE(TrayFixture::exists(t.fx.out(dropped)), !move);
            // No partial copy is left behind.
            QCOMPARE(TrayFixture::allEntries(t.fx.tray).size(), inTray.size() + 1);
        }
    }

    void severalFilesInOneDropReportOnce()
    {
        Tray t;
        TrayFixture::write(t.fx.out("a"));
        TrayFixture::write(t.fx.out("b"));
        QVERIFY(t.take({t.fx.outUrl("a"), t.fx.outUrl("missing"), t.fx.outUrl("b")}, false));
        QCOMPARE(t.names(), (QStringList{"a", "b"}));
        QCOMPARE(t.changes, 1);
    }

    void dangerousDropsAreRefused_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("move");
        for (bool move : {false, true}) {
            const char* mode = move ? "move" : "copy";
            for (const char* what : {"http", "host", "relative", "tray", "tray slash", "tray parent", "root", "hidden",
                                     "dot", "dotdot", "missing", "through dotdot"})
                QTest::addRow("%s %s", what, mode) << QString(what) << move;
        }
        QTest::newRow("tray entry copy") << "tray entry" << false;
    }

    void dangerousDropsAreRefused()
    {
        QFETCH(QString, what);
        QFETCH(bool, move);
        Tray t;
        TrayFixture::write(t.fx.in("resident.txt"), "resident");
        TrayFixture::write(t.fx.out(".env"), "secret");
        TrayFixture::write(t.fx.out("file"), "file");
        const QHash<QString, QUrl> urls{
            {"http", QUrl("http://example.com/file")},
            {"host", QUrl("file://otherhost" + t.fx.out("file"))},
            {"relative", QUrl("file:file")},
            {"tray", QUrl::fromLocalFile(t.fx.tray)},
            {"tray slash", QUrl::fromLocalFile(t.fx.tray + "/")},
            {"tray parent", QUrl::fromLocalFile(t.fx.root.filePath("data"))},
            {"root", QUrl::fromLocalFile("/")},
            {"hidden", t.fx.outUrl(".env")},
            {"dot", QUrl::fromLocalFile(t.fx.outside + "/.")},
            {"dotdot", QUrl::fromLocalFile(t.fx.tray + "/..")},
            {"missing", t.fx.outUrl("missing")},
            {"through dotdot", QUrl::fromLocalFile(t.fx.outside + "/../data")},
            {"tray entry", t.fx.inUrl("resident.txt")},
        };
        const QStringList before = TrayFixture::allEntries(t.fx.root.path());
        QVERIFY(t.take({urls.value(what)}, move));
        QCOMPARE(t.changes, 0);
        QCOMPARE(t.names(), QStringList{"resident.txt"});
        QCOMPARE(TrayFixture::allEntries(t.fx.tray), QStringList{"resident.txt"});
        QCOMPARE(TrayFixture::allEntries(t.fx.root.path()), before);
        QCOMPARE(TrayFixture::read(t.fx.out(".env")), QByteArray("secret"));
        QCOMPARE(TrayFixture::read(t.fx.out("file")), QByteArray("file"));
    }

    void droppedLinkIsStoredAsALink()
    {
        Tray t;
        TrayFixture::write(t.fx.out("target/keep.txt"), "keep");
        // A link to a folder that holds the tray is stored as a link, never followed.
        QVERIFY(::symlink(QFile::encodeName(t.fx.root.path()).constData(),
                          QFile::encodeName(t.fx.out("to-root")).constData()) == 0);
        QVERIFY(t.take({t.fx.outUrl("to-root")}, false));
        QVERIFY(TrayFixture::isLink(t.fx.in("to-root")));
        QCOMPARE(t.names(), QStringList{"to-root"});
    }

    void movingATrayEntryOnlyRenamesIt()
    {
        Tray t;
        TrayFixture::write(t.fx.in("a.txt"), "a");
        // Renaming fails: a tray entry is never copied and deleted.
        t.ops.onRename = [](const QString&, const QString&) { return std::optional(Result::Failed); };
        QVERIFY(t.take({t.fx.inUrl("a.txt")}, true));
        QCOMPARE(t.names(), QStringList{"a.txt"});
        QCOMPARE(t.changes, 0);
        t.ops.onRename = nullptr;
        QVERIFY(t.take({t.fx.inUrl("a.txt")}, true));
        QCOMPARE(t.names(), QStringList{"a 1.txt"});
        QCOMPARE(TrayFixture::read(t.fx.in("a 1.txt")), QByteArray("a"));
    }

    void moveFallsBackToACompleteCopy_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("file") << false;
        QTest::newRow("folder") << true;
    }

    void moveFallsBackToACompleteCopy()
    {
        QFETCH(bool, folder);
        Tray t;
        const QString inner = folder ? "/deep/inner.txt" : "";
        TrayFixture::write(t.fx.out("item") + inner, "payload");
        t.renamesFromCrossDevice(t.fx.outside);
        QVERIFY(t.take({t.fx.outUrl("item")}, true));
        QCOMPARE(t.names(), QStringList{"item"});
        QCOMPARE(TrayFixture::read(t.fx.in("item") + inner), QByteArray("payload"));
        QVERIFY(!TrayFixture::exists(t.fx.out("item")));
        QCOMPARE(t.changes, 1);
    }

    void failedCopyLeavesTheSourceAndNoPartialCopy_data()
    {
        QTest::addColumn<bool>("move");
        QTest::addColumn<bool>("folder");
        QTest::newRow("copy file") << false << false;
        QTest::newRow("move file") << true << false;
        QTest::newRow("copy folder") << false << true;
        QTest::newRow("move folder") << true << true;
    }

    void failedCopyLeavesTheSourceAndNoPartialCopy()
    {
        QFETCH(bool, move);
        QFETCH(bool, folder);
        Tray t;
        const QString inner = folder ? "/deep/inner.txt" : "";
        TrayFixture::write(t.fx.out("item") + inner, "payload");
        t.renamesFromCrossDevice(t.fx.outside);
        // The copy writes everything, then reports a failure (a late write or sync error).
        t.ops.afterCopy = [](const QString&, const QString&) { return std::optional(Result::Failed); };
        QVERIFY(t.take({t.fx.outUrl("item")}, move));
        QCOMPARE(TrayFixture::read(t.fx.out("item") + inner), QByteArray("payload"));
        QVERIFY(TrayFixture::allEntries(t.fx.tray).isEmpty());
        QVERIFY(t.names().isEmpty());
        QCOMPARE(t.changes, 0);
    }

    void copyIntoAFullTrayLeavesTheSource()
    {
        TrayFixture fx;
        SmallTmpfs small(fx.root.filePath("small"));
        if (!small.isMounted())
            QSKIP("mounting a small tmpfs needs root");
        FaultyFileOps ops;
        const QString tray = fx.root.filePath("small/FileTray");
        QDir().mkpath(tray);
        ShelfDrops drops(ops, tray);
        TrayFixture::write(fx.out("big"), QByteArray(1024 * 1024, 'x'));
        TrayFixture::write(fx.out("bigdir/a"), QByteArray(200 * 1024, 'a'));
        TrayFixture::write(fx.out("bigdir/b"), QByteArray(200 * 1024, 'b'));
        for (bool move : {false, true}) {
            QVERIFY(takeDrops(drops, {QUrl::fromLocalFile(fx.out("big")), QUrl::fromLocalFile(fx.out("bigdir"))}, move));
            QVERIFY(TrayFixture::allEntries(tray).isEmpty());
            QCOMPARE(TrayFixture::read(fx.out("big")).size(), 1024 * 1024);
            QCOMPARE(TrayFixture::read(fx.out("bigdir/b")).size(), 200 * 1024);
        }
    }

    void moveAcrossFileSystemsForReal()
    {
        TrayFixture fx;
        QTemporaryDir shm(QStringLiteral("/dev/shm/qh-tray-XXXXXX"));
        if (!shm.isValid() || deviceOf(shm.path()) == deviceOf(fx.tray))
            QSKIP("needs /dev/shm on another file system than the temporary folder");
        FaultyFileOps ops;
        ShelfDrops drops(ops, fx.tray);
        TrayFixture::write(shm.filePath("file.txt"), "file");
        TrayFixture::write(shm.filePath("folder/sub/x"), "x");
        QVERIFY(::symlink("sub/x", QFile::encodeName(shm.filePath("folder/link")).constData()) == 0);
        QVERIFY(takeDrops(
            drops, {QUrl::fromLocalFile(shm.filePath("file.txt")), QUrl::fromLocalFile(shm.filePath("folder"))}, true));
        QCOMPARE(TrayFixture::read(fx.in("file.txt")), QByteArray("file"));
        QCOMPARE(TrayFixture::read(fx.in("folder/sub/x")), QByteArray("x"));
        QVERIFY(TrayFixture::isLink(fx.in("folder/link")));
        QVERIFY(!TrayFixture::exists(shm.filePath("file.txt")));
        QVERIFY(!TrayFixture::exists(shm.filePath("folder")));
        QCOMPARE(TrayFixture::allEntries(fx.tray), (QStringList{"file.txt", "folder"}));

        // A FIFO cannot be copied: a moved folder that holds one leaves it, and its folders, behind.
        TrayFixture::write(shm.filePath("withpipe/data.txt"), "data");
        QVERIFY(QDir().mkpath(shm.filePath("withpipe/sub")));
        QCOMPARE(::mkfifo(QFile::encodeName(shm.filePath("withpipe/sub/pipe")).constData(), 0600), 0);
        QVERIFY(takeDrops(drops, {QUrl::fromLocalFile(shm.filePath("withpipe"))}, true));
        QCOMPARE(TrayFixture::read(fx.in("withpipe/data.txt")), QByteArray("data"));
        QVERIFY(!TrayFixture::exists(shm.filePath("withpipe/data.txt")));
        QVERIFY(TrayFixture::exists(shm.filePath("withpipe/sub/pipe")));
    }

    void moveAcrossFileSystemsKeepsWhatArrivedDuringTheCopy_data()
    {
        QTest::addColumn<bool>("realDevices");
        QTest::newRow("/dev/shm to /tmp") << true;
        QTest::newRow("renames failing as across") << false;
    }

    void moveAcrossFileSystemsKeepsWhatArrivedDuringTheCopy()
    {
        QFETCH(bool, realDevices);
        Tray t;
        QTemporaryDir shm(QStringLiteral("/dev/shm/qh-tray-XXXXXX"));
        if (realDevices && (!shm.isValid() || deviceOf(shm.path()) == deviceOf(t.fx.tray)))
            QSKIP("needs /dev/shm on another file system than the temporary folder");
        const QString source = realDevices ? shm.filePath("folder") : t.fx.out("folder");
        TrayFixture::write(source + "/first/a.bin", QByteArray(300000, 'a'));
        TrayFixture::write(source + "/second/b.bin", QByteArray(300000, 'b'));
        if (!realDevices)
            t.renamesFromCrossDevice(t.fx.outside);
        // Another program saves into a folder the copy has already passed.
        t.ops.afterCopy = [&source](const QString&, const QString&) {
            TrayFixture::write(source + "/first/late.txt", "written during the copy");
            return std::nullopt;
        };
        QVERIFY(t.take({QUrl::fromLocalFile(source)}, true));

        QCOMPARE(t.names(), QStringList{"folder"});
        QCOMPARE(TrayFixture::read(t.fx.in("folder/first/a.bin")), QByteArray(300000, 'a'));
        QCOMPARE(TrayFixture::read(t.fx.in("folder/second/b.bin")), QByteArray(300000, 'b'));
        QCOMPARE(t.changes, 1);
        // The source keeps the late file, and only the folders that hold it.
        QCOMPARE(TrayFixture::read(source + "/first/late.txt"), QByteArray("written during the copy"));
        QCOMPARE(TrayFixture::allEntries(source), QStringList{"first"});
        QCOMPARE(TrayFixture::allEntries(source + "/first"), QStringList{"late.txt"});
    }

    void aDropIsStoredOffTheMainThread_data() { copyOrMoveAcross(); }

    void aDropIsStoredOffTheMainThread()
    {
        QFETCH(bool, move);
        Tray t;
        const auto held = t.dropHeldCopy(move);
        // The drop has returned while its copy still runs.
        QVERIFY(held->started.tryAcquire(1, 5000));
        QVERIFY(!held->finished);
        // Only complete entries are listed, and a move keeps its source until then.
        QVERIFY(t.names().isEmpty());
        QCOMPARE(TrayFixture::read(t.fx.out("large.bin")).size(), 100000);
        held->release.release();
        QTRY_VERIFY(!t.drops->isStoring());
        QCOMPARE(t.names(), QStringList{"large.bin"});
        QCOMPARE(TrayFixture::read(t.fx.in("large.bin")).size(), 100000);
        QCOMPARE(TrayFixture::exists(t.fx.out("large.bin")), !move);
        QCOMPARE(TrayFixture::allEntries(t.fx.tray), QStringList{"large.bin"});
        QCOMPARE(t.changes, 1);
    }

    void stoppingDuringACopyRemovesItWithoutWaiting_data() { copyOrMoveAcross(); }

    void stoppingDuringACopyRemovesItWithoutWaiting()
    {
        QFETCH(bool, move);
        Tray t;
        const auto held = t.dropHeldCopy(move);
        QVERIFY(held->started.tryAcquire(1, 5000));
        QCOMPARE(TrayFixture::allEntries(t.fx.tray).size(), 1); // the partial copy, hidden
        // The program quits: the copy is not waited for, and what it wrote goes at once.
        t.drops->abandon();
        QVERIFY(!held->finished);
        QVERIFY(TrayFixture::allEntries(t.fx.tray).isEmpty());
        held->release.release();
        QVERIFY(waitUntilWorkersIdle());
        QVERIFY(held->finished);
        // Cut short, it puts nothing into the tray and takes nothing from its source.
        QVERIFY(TrayFixture::allEntries(t.fx.tray).isEmpty());
        QCOMPARE(TrayFixture::read(t.fx.out("large.bin")).size(), 100000);
        QVERIFY(t.names().isEmpty());
        QCOMPARE(t.changes, 0);
    }

    void stalePartialCopiesAreRemovedOnRequest()
    {
        Tray t;
        TrayFixture::write(t.fx.in(".quillhaven-partial-0123/x"));
        TrayFixture::write(t.fx.in(".other-hidden"));
        t.drops->removePartialCopies();
        QCOMPARE(TrayFixture::allEntries(t.fx.tray), QStringList{".other-hidden"});
    }

    void dropsTheTrayCannotStoreAreRefused_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("refusal");
        // Unwatched (the watcher could not open, or the folder above it moved): the drop itself
        // finds the folder gone and makes it again.
        QTest::newRow("moved away unwatched") << "moved" << "";
        QTest::newRow("replaced by a file") << "file" << "Can't store: the tray folder is gone";
        QTest::newRow("read-only") << "read-only" << "Can't store: the tray folder is read-only";
        QTest::newRow("full") << "full" << "Can't store: the disk is full";
    }

    void dropsTheTrayCannotStoreAreRefused()
    {
        QFETCH(QString, condition);
        QFETCH(QString, refusal);
        TrayFixture fx;
        const QString tray = fx.root.filePath("mount/FileTray");
        std::optional<SmallTmpfs> mount;
        if (condition == "read-only")
            mount.emplace(tray, "size=256k", MS_RDONLY);
        else if (condition == "full")
            mount.emplace(tray, "size=64k");
        if (mount && !mount->isMounted())
            QSKIP("mounting a small tmpfs needs root");
        QDir().mkpath(tray);
        FaultyFileOps ops;
        ShelfDrops drops(ops, tray);
        if (condition == "full") // hidden, so never listed
            TrayFixture::write(tray + "/.filler", QByteArray(64 * 1024, 'f'));
        if (condition == "moved" || condition == "file")
            QVERIFY(QDir().rename(tray, fx.root.filePath("Trash-moved")));
        if (condition == "file")
            TrayFixture::write(tray, "not a folder");
        TrayFixture::write(fx.out("note.txt"), QByteArray(8 * 1024, 'n'));
        const QList<QUrl> drop{QUrl::fromLocalFile(fx.out("note.txt"))};

        for (bool move : {false, true}) {
            QCOMPARE(drops.canStore(drop, move, 12), refusal.isEmpty());
            QCOMPARE(drops.refusal(), refusal);
        }
        QVERIFY(takeDrops(drops, drop, false));
        QCOMPARE(TrayFixture::read(fx.out("note.txt")).size(), 8 * 1024);
        QCOMPARE(QFileInfo::exists(tray + "/note.txt"), refusal.isEmpty());
        QCOMPARE(drops.refusal(), refusal);
        QVERIFY(!TrayFixture::allEntries(QFileInfo(tray).isDir() ? tray : fx.root.path()).join(' ').contains("partial"));

        // Once the cause has gone, the tray says nothing more.
        if (condition == "full") {
            QVERIFY(QFile::remove(tray + "/.filler"));
            drops.recheckRefusal();
            QCOMPARE(drops.refusal(), QString());
        }
    }

    void landingsKeepWhatDropsUnderWayStored()
    {
        Tray t;
        TrayFixture::write(t.fx.out("a"));
        QVERIFY(t.take({t.fx.outUrl("a")}, false));
        QCOMPARE(t.landings.size(), 1);
        QCOMPARE(t.landings.first(), QSet<QString>{t.fx.in("a")});
        QVERIFY(t.drops->storedUnderWay().isEmpty());
        // A drop takes no more entries than asked, the first it can take in its order.
        TrayFixture::write(t.fx.out("b"));
        TrayFixture::write(t.fx.out("c"));
        QVERIFY(takeDrops(*t.drops, {t.fx.outUrl(".hidden"), t.fx.outUrl("b"), t.fx.outUrl("c")}, false, 1));
        QCOMPARE(t.names(), (QStringList{"a", "b"}));
        QCOMPARE(t.changes, 2);
    }
};

int main(int argc, char** argv)
{
    TemporaryDataHome home;
    QCoreApplication app(argc, argv);
    ShelfDropsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shelfdrops.moc"
