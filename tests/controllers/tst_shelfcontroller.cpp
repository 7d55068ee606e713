#include "controllers/ShelfController.h"
#include "platform/linux/InotifyFolderWatcher.h"
#include "support/TemporaryDataHome.h"
#include "support/TrayFixture.h"
#include "support/TrayServices.h"

#include <QSemaphore>
#include <QtTest>

#include <atomic>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

/// A tray over real temporary folders with recording fakes for what lies outside the files.
struct Tray : TrayServices {
    TrayFixture fx;
    std::unique_ptr<ShelfController> shelf;
    int changes = 0;

    explicit Tray(bool realWatcher = false)
    {
        ShelfServices services = over(fx.tray, fx.desktop);
        if (realWatcher)
            services.watcherFactory = &InotifyFolderWatcher::open;
        shelf = std::make_unique<ShelfController>(services);
        shelf->onChange = [this] { ++changes; };
    }

    /// Makes the main display one of `scale` device pixels per point.
    void showOnDisplayOfScale(double scale)
    {
        ScreenInfo display;
        display.frame = QRectF(0, 0, 1920, 1080);
        display.scale = scale;
        screens.setScreens({display});
    }

    QStringList names() const
    {
        QStringList result;
        for (const ShelfItem& item : shelf->items.get())
            result << item.name();
        return result;
    }

    /// Drops a 100 kB file whose copy is held at its end; renames out of the outside folder fail
    /// as across file systems, so a move copies as well.
    std::shared_ptr<HeldCopy> dropHeldCopy(bool move)
    {
        TrayFixture::write(fx.out("large.bin"), QByteArray(100000, 'l'));
        shelf->start();
        renamesFromCrossDevice(fx.outside);
        auto held = std::make_shared<HeldCopy>();
        ops.afterCopy = held->hook();
        shelf->addFiles({fx.outUrl("large.bin")}, move);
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

QString trashed(const QString& name)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files/" + name;
}

/// Writes a file named by raw bytes, which need not be UTF-8.
bool writeBytes(const QByteArray& path, const QByteArray& content)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    return ::close(fd) == 0 && written;
}

bool lstatBytes(const QByteArray& path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
}

void copyOrMoveAcross()
{
    QTest::addColumn<bool>("move");
    QTest::newRow("copy") << false;
    QTest::newRow("move across file systems") << true;
}

int openDescriptorCount() { return QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size(); }

} // namespace

class ShelfControllerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The Trash and the default tray folder live under the data home; keep them in a
        // temporary folder (the environment is set before the application starts, in main).
        QVERIFY(qEnvironmentVariable("XDG_DATA_HOME").startsWith(QDir::tempPath()));
    }

    void trayFolderIsPrivateUnderTheDataHome()
    {
        const QString expected = qEnvironmentVariable("XDG_DATA_HOME") + "/Quillhaven/FileTray";
        QCOMPARE(ShelfController::trayDirectory(), expected);
        QDir(expected).removeRecursively();
        TrayServices fakes;
        ShelfController shelf(fakes.over(ShelfController::trayDirectory(), QString()));
        QCOMPARE(shelf.trayPath(), expected);
        QCOMPARE(shelf.trayDir(), QUrl::fromLocalFile(expected));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(expected).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0700u);
        QVERIFY(shelf.items->isEmpty());
        QVERIFY(!shelf.isWatching());
        QCOMPARE(shelf.dirFD(), -1);
    }

    void listingSortsByNameAndSkipsHiddenEntries()
    {
        Tray t;
        for (const char* name : {"b.txt", "A.txt", "a.txt", "C", ".hidden"})
            TrayFixture::write(t.fx.in(name));
        QDir().mkpath(t.fx.in("folder"));
        QVERIFY(::symlink("/nonexistent", QFile::encodeName(t.fx.in("dangling")).constData()) == 0);
        QVERIFY(::mkfifo(QFile::encodeName(t.fx.in("pipe")).constData(), 0600) == 0);
        t.shelf->start();
        const QStringList names = t.names();
        QCOMPARE(names.size(), 7);
        QVERIFY(!names.contains(".hidden"));
        const QStringList firstTwo = names.mid(0, 2);
        QCOMPARE(QSet<QString>(firstTwo.begin(), firstTwo.end()), (QSet<QString>{"a.txt", "A.txt"}));
        QCOMPARE(names.mid(2), (QStringList{"b.txt", "C", "dangling", "folder", "pipe"}));
        QCOMPARE(t.changes, 0);
        QCOMPARE(t.shelf->items->first().id(), t.fx.in(names.first()));
    }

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
            t.shelf->start();
            QVERIFY(takeDrop(*t.shelf, {t.fx.outUrl(dropped)}, move));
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
        t.shelf->start();
        QVERIFY(takeDrop(*t.shelf, {t.fx.outUrl("a"), t.fx.outUrl("missing"), t.fx.outUrl("b")}, false));
        QCOMPARE(t.names(), (QStringList{"a", "b"}));
        QCOMPARE(t.changes, 1);
    }

    void disabledTrayStoresNothing()
    {
        Tray t;
        TrayFixture::write(t.fx.out("a"));
        t.shelf->start();
        t.shelf->enabled = false;
        QVERIFY(takeDrop(*t.shelf, {t.fx.outUrl("a")}, true));
        QVERIFY(TrayFixture::exists(t.fx.out("a")));
        QVERIFY(t.names().isEmpty());
        QCOMPARE(t.changes, 0);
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
        t.shelf->start();
        const QStringList before = TrayFixture::allEntries(t.fx.root.path());
        QVERIFY(takeDrop(*t.shelf, {urls.value(what)}, move));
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
        t.shelf->start();
        QVERIFY(takeDrop(*t.shelf, {t.fx.outUrl("to-root")}, false));
        QVERIFY(TrayFixture::isLink(t.fx.in("to-root")));
        QCOMPARE(t.names(), QStringList{"to-root"});
    }

    void movingATrayEntryOnlyRenamesIt()
    {
        Tray t;
        TrayFixture::write(t.fx.in("a.txt"), "a");
        t.shelf->start();
        // Renaming fails: a tray entry is never copied and deleted.
        t.ops.onRename = [](const QString&, const QString&) { return std::optional(Result::Failed); };
        QVERIFY(takeDrop(*t.shelf, {t.fx.inUrl("a.txt")}, true));
        QCOMPARE(t.names(), QStringList{"a.txt"});
        QCOMPARE(t.changes, 0);
        t.ops.onRename = nullptr;
        QVERIFY(takeDrop(*t.shelf, {t.fx.inUrl("a.txt")}, true));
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
        t.shelf->start();
        t.renamesFromCrossDevice(t.fx.outside);
        QVERIFY(takeDrop(*t.shelf, {t.fx.outUrl("item")}, true));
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
        t.shelf->start();
        t.renamesFromCrossDevice(t.fx.outside);
        // The copy writes everything, then reports a failure (a late write or sync error).
        t.ops.afterCopy = [](const QString&, const QString&) { return std::optional(Result::Failed); };
        QVERIFY(takeDrop(*t.shelf, {t.fx.outUrl("item")}, move));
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
        TrayServices fakes;
        ShelfController shelf(fakes.over(fx.root.filePath("small/FileTray"), fx.desktop));
        shelf.start();
        TrayFixture::write(fx.out("big"), QByteArray(1024 * 1024, 'x'));
        TrayFixture::write(fx.out("bigdir/a"), QByteArray(200 * 1024, 'a'));
        TrayFixture::write(fx.out("bigdir/b"), QByteArray(200 * 1024, 'b'));
        for (bool move : {false, true}) {
            QVERIFY(takeDrop(shelf, {QUrl::fromLocalFile(fx.out("big")), QUrl::fromLocalFile(fx.out("bigdir"))}, move));
            QVERIFY(TrayFixture::allEntries(shelf.trayPath()).isEmpty());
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
        TrayServices fakes;
        ShelfController shelf(fakes.over(fx.tray, fx.desktop));
        shelf.start();
        TrayFixture::write(shm.filePath("file.txt"), "file");
        TrayFixture::write(shm.filePath("folder/sub/x"), "x");
        QVERIFY(::symlink("sub/x", QFile::encodeName(shm.filePath("folder/link")).constData()) == 0);
        QVERIFY(takeDrop(
            shelf, {QUrl::fromLocalFile(shm.filePath("file.txt")), QUrl::fromLocalFile(shm.filePath("folder"))}, true));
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
        QVERIFY(takeDrop(shelf, {QUrl::fromLocalFile(shm.filePath("withpipe"))}, true));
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
        t.shelf->start();
        QVERIFY(takeDrop(*t.shelf, {QUrl::fromLocalFile(source)}, true));

        QCOMPARE(t.names(), QStringList{"folder"});
        QCOMPARE(TrayFixture::read(t.fx.in("folder/first/a.bin")), QByteArray(300000, 'a'));
        QCOMPARE(TrayFixture::read(t.fx.in("folder/second/b.bin")), QByteArray(300000, 'b'));
        QCOMPARE(t.changes, 1);
        // The source keeps the late file, and only the folders that hold it.
        QCOMPARE(TrayFixture::read(source + "/first/late.txt"), QByteArray("written during the copy"));
        QCOMPARE(TrayFixture::allEntries(source), QStringList{"first"});
        QCOMPARE(TrayFixture::allEntries(source + "/first"), QStringList{"late.txt"});
    }

    void evictionTakesEarliestArrivalsToTheTrash()
    {
        Tray t;
        for (const char* name : {"a", "b", "c", "d"})
            TrayFixture::write(t.fx.in(name), name);
        t.ops.arrivalTimes[t.fx.in("a")] = 300;
        t.ops.arrivalTimes[t.fx.in("b")] = 100;
        t.ops.arrivalTimes[t.fx.in("c")] = std::nullopt; // unreadable: counts as earliest
        t.ops.arrivalTimes[t.fx.in("d")] = 200;
        t.shelf->maxItems = 2;
        t.shelf->start();
        QCOMPARE(t.names().size(), 4); // a folder over the limit at launch is left alone
        t.shelf->enforceMaxItems();
        QCOMPARE(t.names(), (QStringList{"a", "d"}));
        QCOMPARE(t.ops.trashed, (QStringList{t.fx.in("c"), t.fx.in("b")}));
        QVERIFY(t.ops.removed.isEmpty());
        QCOMPARE(TrayFixture::read(trashed("c")), QByteArray("c"));
        QVERIFY(TrayFixture::read(trashed("../info/c.trashinfo")).startsWith("[Trash Info]\nPath="));
        QVERIFY(t.log.lines().isEmpty());
        QCOMPARE(t.changes, 0); // a change of the limit sweeps nothing
    }

    void equalArrivalsEvictInNameOrder()
    {
        Tray t;
        for (const char* name : {"b", "a", "c"}) {
            TrayFixture::write(t.fx.in(name));
            t.ops.arrivalTimes[t.fx.in(name)] = 5;
        }
        t.ops.onTrash = [](const QString&) { return std::optional(Result::Ok); };
        t.shelf->maxItems = 2;
        t.shelf->start();
        t.shelf->enforceMaxItems();
        QCOMPARE(t.ops.trashed, QStringList{t.fx.in("a")});
    }

    void aFileMovedOntoAFullTrayIsNeverEvicted()
    {
        Tray t;
        for (const char* name : {"one", "two", "three"})
            TrayFixture::write(t.fx.in(name), name);
        t.shelf->maxItems = 3;
        t.shelf->start();
        // An old file, moved in: the only copy once its source is gone.
        TrayFixture::write(t.fx.out("ancient"), "only copy");
        QFile ancient(t.fx.out("ancient"));
        QVERIFY(ancient.open(QIODevice::ReadWrite));
        QVERIFY(ancient.setFileTime(QDateTime(QDate(1999, 1, 1), QTime(0, 0), Qt::UTC),
                                    QFileDevice::FileModificationTime));
        ancient.close();
        // Even when the clock says it arrived before everything else.
        t.ops.arrivalTimes[t.fx.in("ancient")] = 1;
        QVERIFY(takeDrop(*t.shelf, {t.fx.outUrl("ancient")}, true));
        QCOMPARE(TrayFixture::read(t.fx.in("ancient")), QByteArray("only copy"));
        QCOMPARE(t.names().size(), 3);
        QVERIFY(t.names().contains("ancient"));
        QCOMPARE(t.ops.trashed.size(), 1);
        QCOMPARE(t.changes, 1);
    }

    void aDropTakesNoMoreThanTheTrayHolds_data()
    {
        QTest::addColumn<bool>("move");
        QTest::newRow("copy") << false;
        QTest::newRow("move") << true;
    }
    void aDropTakesNoMoreThanTheTrayHolds()
    {
        QFETCH(bool, move);
        Tray t;
        TrayFixture::write(t.fx.in("old"));
        t.ops.arrivalTimes[t.fx.in("old")] = 1;
        for (const char* name : {"x", "y", "z", ".hidden"})
            TrayFixture::write(t.fx.out(name), name);
        t.shelf->maxItems = 2;
        t.shelf->start();
        // The first two it can take, in the drop's order: a refused entry takes no place.
        QVERIFY(
            takeDrop(*t.shelf, {t.fx.outUrl(".hidden"), t.fx.outUrl("y"), t.fx.outUrl("x"), t.fx.outUrl("z")}, move));
        QCOMPARE(t.names(), (QStringList{"x", "y"}));
        QCOMPARE(t.changes, 1);
        // The older entry makes room; no fresh copy goes to the Trash, and the rest stay put.
        QCOMPARE(t.ops.trashed, QStringList{t.fx.in("old")});
        QCOMPARE(TrayFixture::exists(t.fx.out("x")), !move);
        QCOMPARE(TrayFixture::exists(t.fx.out("y")), !move);
        QCOMPARE(TrayFixture::read(t.fx.out("z")), QByteArray("z"));
    }

    // ---- Drops on the worker ------------------------------------------------------------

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
        QTRY_COMPARE(t.names(), QStringList{"large.bin"});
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
        t.shelf->stop();
        QVERIFY(!held->finished);
        QVERIFY(TrayFixture::allEntries(t.fx.tray).isEmpty());
        held->release.release();
        QTRY_VERIFY(held->finished);
        QTest::qWait(200);
        // Cut short, it puts nothing into the tray and takes nothing from its source.
        QVERIFY(TrayFixture::allEntries(t.fx.tray).isEmpty());
        QCOMPARE(TrayFixture::read(t.fx.out("large.bin")).size(), 100000);
        QVERIFY(t.names().isEmpty());
        QCOMPARE(t.changes, 0);
    }

    void entryThatCannotReachTheTrashStaysAndIsLogged_data()
    {
        QTest::addColumn<bool>("dragOut");
        QTest::newRow("eviction") << false;
        QTest::newRow("drag out") << true;
    }
    void entryThatCannotReachTheTrashStaysAndIsLogged()
    {
        QFETCH(bool, dragOut);
        // A Trash that cannot be made: a plain file where its folder belongs.
        const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
        QVERIFY(!TrayFixture::exists(trash) || QDir(trash).removeRecursively());
        TrayFixture::write(trash, "not a folder");
        auto restore = qScopeGuard([&trash] { QFile::remove(trash); });
        Tray t;
        for (const char* name : {"a b", "c"})
            TrayFixture::write(t.fx.in(name), name);
        t.ops.arrivalTimes[t.fx.in("a b")] = 1;
        t.shelf->maxItems = dragOut ? 12 : 1;
        t.shelf->start();
        const QString cwd = QDir::currentPath();
        QVERIFY(QDir::setCurrent(t.fx.root.path()));
        if (dragOut)
            t.shelf->removeAfterDragOut(t.fx.inUrl("a b"));
        else
            t.shelf->enforceMaxItems();
        QVERIFY(QDir::setCurrent(cwd));

        t.shelf->refresh();
        QCOMPARE(t.names(), (QStringList{"a b", "c"}));
        QCOMPARE(TrayFixture::read(t.fx.in("a b")), QByteArray("a b"));
        QCOMPARE(t.ops.trashed, QStringList{t.fx.in("a b")});
        QVERIFY(t.ops.removed.isEmpty());
        QVERIFY(!TrayFixture::exists(t.fx.root.filePath("files")));
        QCOMPARE(t.log.lines().size(), 1);
        QVERIFY2(t.log.lines()[0].contains("to the Trash"), qPrintable(t.log.lines()[0]));
        QVERIFY2(t.log.lines()[0].contains(QUrl::fromLocalFile(t.fx.in("a b")).toString(QUrl::FullyEncoded)),
                 qPrintable(t.log.lines()[0]));
    }

    void removeDeletesOnlyListedEntries()
    {
        Tray t;
        TrayFixture::write(t.fx.in("a"));
        TrayFixture::write(t.fx.in(".hidden"));
        TrayFixture::write(t.fx.out("outside"), "keep");
        t.shelf->start();
        t.shelf->remove(t.fx.outUrl("outside"));
        t.shelf->remove(t.fx.inUrl(".hidden"));
        t.shelf->remove(QUrl::fromLocalFile(t.fx.tray));
        QCOMPARE(TrayFixture::read(t.fx.out("outside")), QByteArray("keep"));
        QVERIFY(TrayFixture::exists(t.fx.in(".hidden")));
        QVERIFY(TrayFixture::exists(t.fx.tray));
        QCOMPARE(t.changes, 3);
        t.shelf->remove(t.fx.inUrl("a"));
        QVERIFY(t.names().isEmpty());
        QCOMPARE(t.changes, 4);
    }

    void removingALinkToAFolderKeepsItsTarget_data()
    {
        QTest::addColumn<bool>("clear");
        QTest::newRow("remove") << false;
        QTest::newRow("clearAll") << true;
    }
    void removingALinkToAFolderKeepsItsTarget()
    {
        QFETCH(bool, clear);
        Tray t;
        TrayFixture::write(t.fx.out("precious/data.txt"), "data");
        QVERIFY(::symlink(QFile::encodeName(t.fx.out("precious")).constData(),
                          QFile::encodeName(t.fx.in("link")).constData()) == 0);
        t.shelf->start();
        QVERIFY(!t.shelf->isDirectory(t.fx.inUrl("link")));
        if (clear)
            t.shelf->clearAll();
        else
            t.shelf->remove(t.fx.inUrl("link"));
        QVERIFY(!TrayFixture::exists(t.fx.in("link")));
        QCOMPARE(TrayFixture::read(t.fx.out("precious/data.txt")), QByteArray("data"));
    }

    void clearAllDeletesListedEntriesAndAlwaysReports()
    {
        Tray t;
        t.shelf->start();
        t.shelf->clearAll();
        QCOMPARE(t.changes, 1);
        TrayFixture::write(t.fx.in("a"));
        TrayFixture::write(t.fx.in("folder/inner"));
        TrayFixture::write(t.fx.in(".hidden"), "kept");
        t.shelf->reload();
        t.shelf->clearAll();
        QVERIFY(t.names().isEmpty());
        QCOMPARE(TrayFixture::allEntries(t.fx.tray), QStringList{".hidden"});
        QVERIFY(t.ops.trashed.isEmpty()); // clearing deletes outright, as the settings say
        QCOMPARE(t.changes, 2);
    }

    void refreshReportsOnlyACountChange()
    {
        Tray t;
        TrayFixture::write(t.fx.in("a"));
        t.shelf->start();
        t.shelf->refresh();
        QCOMPARE(t.changes, 0);
        ::unlink(QFile::encodeName(t.fx.in("a")).constData());
        t.shelf->refresh();
        QCOMPARE(t.changes, 1);
        TrayFixture::write(t.fx.in("b"));
        t.shelf->refresh();
        QCOMPARE(t.changes, 2);
    }

    void saveAllMakesTheNextFreeNewFolder()
    {
        Tray t;
        QDir().mkpath(t.fx.desktop + "/New Folder");
        TrayFixture::write(t.fx.desktop + "/New Folder 1", "a file takes the name too");
        TrayFixture::write(t.fx.in("a.txt"), "a");
        TrayFixture::write(t.fx.in("sub/b.txt"), "b");
        TrayFixture::write(t.fx.in(".hidden"), "stays");
        t.shelf->start();
        t.shelf->saveAllToNewDesktopFolder();
        const QString folder = t.fx.desktop + "/New Folder 2";
        QCOMPARE(TrayFixture::read(folder + "/a.txt"), QByteArray("a"));
        QCOMPARE(TrayFixture::read(folder + "/sub/b.txt"), QByteArray("b"));
        QCOMPARE(TrayFixture::allEntries(t.fx.tray), QStringList{".hidden"});
        QVERIFY(QDir(t.fx.desktop + "/New Folder").isEmpty());
        QVERIFY(t.names().isEmpty());
        QCOMPARE(t.changes, 1);
        QCOMPARE(t.revealer.revealed, QStringList{folder});
    }

    void saveAllNeverReusesAFolderThatAppearedMeanwhile()
    {
        Tray t;
        TrayFixture::write(t.fx.in("a.txt"), "a");
        QDir().mkpath(t.fx.desktop);
        t.shelf->start();
        // Another program makes "New Folder" between the check and the creation.
        t.ops.onMakeDirectory = [&t](const QString& path) -> std::optional<Result> {
            if (path.endsWith("/New Folder")) {
                TrayFixture::write(path + "/theirs.txt", "theirs");
                return Result::Exists;
            }
            return std::nullopt;
        };
        t.shelf->saveAllToNewDesktopFolder();
        QCOMPARE(TrayFixture::allEntries(t.fx.desktop + "/New Folder"), QStringList{"theirs.txt"});
        QCOMPARE(TrayFixture::read(t.fx.desktop + "/New Folder 1/a.txt"), QByteArray("a"));
        QCOMPARE(t.revealer.revealed, QStringList{t.fx.desktop + "/New Folder 1"});
    }

    void saveAllStopsWhenTheFolderCannotBeMade()
    {
        Tray t;
        TrayFixture::write(t.fx.in("a.txt"));
        t.shelf->start();
        t.ops.onMakeDirectory = [](const QString&) { return std::optional(Result::Failed); };
        t.shelf->saveAllToNewDesktopFolder();
        QCOMPARE(t.names(), QStringList{"a.txt"});
        QCOMPARE(t.changes, 0);
        QVERIFY(t.revealer.revealed.isEmpty());
    }

    void saveAllAcrossFileSystemsCopiesThenRemoves()
    {
        Tray t;
        TrayFixture::write(t.fx.in("a.txt"), "a");
        TrayFixture::write(t.fx.in("b.txt"), "b");
        t.shelf->start();
        t.renamesFromCrossDevice(t.fx.tray);
        // The copy of b fails: b stays in the tray and nothing half-made is left on the Desktop.
        t.ops.afterCopy = [](const QString& from, const QString&) {
            return from.endsWith("b.txt") ? std::optional(Result::Failed) : std::nullopt;
        };
        t.shelf->saveAllToNewDesktopFolder();
        QCOMPARE(TrayFixture::allEntries(t.fx.desktop + "/New Folder"), QStringList{"a.txt"});
        QCOMPARE(t.names(), QStringList{"b.txt"});
        QCOMPARE(TrayFixture::read(t.fx.in("b.txt")), QByteArray("b"));
    }

    void stalePartialCopiesAreClearedAtStart()
    {
        Tray t;
        TrayFixture::write(t.fx.in(".quillhaven-partial-0123/x"));
        TrayFixture::write(t.fx.in(".other-hidden"));
        t.shelf->start();
        QCOMPARE(TrayFixture::allEntries(t.fx.tray), QStringList{".other-hidden"});
    }

    void namesThatAreNotUtf8AreListedAndWorkedOnByTheirBytes()
    {
        Tray t;
        // Latin-1 names, as an old archive or another system leaves them.
        const QByteArray tray = QFile::encodeName(t.fx.tray);
        const QByteArray menu = tray + "/caf\xe9 menu.txt";
        const QByteArray folder = tray + "/\xff\xfe folder";
        QVERIFY(writeBytes(menu, "menu"));
        QVERIFY(::mkdir(folder.constData(), 0700) == 0);
        QVERIFY(writeBytes(folder + "/inside.txt", "inside"));
        t.shelf->start();
        QCOMPARE(t.shelf->items->size(), 2);
        auto listedAs = [&t](const QString& shown) {
            for (const ShelfItem& item : t.shelf->items.get())
                if (item.shownName() == shown)
                    return item;
            return ShelfItem{};
        };
        const ShelfItem file = listedAs(QStringLiteral("caf\uFFFD menu.txt"));
        const ShelfItem directory = listedAs(QStringLiteral("\uFFFD\uFFFD folder"));
        QVERIFY(!file.url.isEmpty() && !directory.url.isEmpty());
        // The URL names the real bytes: what a drop target or the clipboard reads back.
        QCOMPARE(file.url.toEncoded(), "file://" + QUrl::toPercentEncoding(t.fx.tray, "/") + "/caf%E9%20menu.txt");
        QVERIFY(t.shelf->isDirectory(directory.url));

        // Removed, trashed after a drag out, and saved to the Desktop by their bytes.
        t.shelf->removeAfterDragOut(file.url);
        QVERIFY(!lstatBytes(menu));
        QVERIFY(lstatBytes(QFile::encodeName(trashed("")) + "caf\xe9 menu.txt"));
        t.shelf->saveAllToNewDesktopFolder();
        QVERIFY(lstatBytes(QFile::encodeName(t.fx.desktop) + "/New Folder/\xff\xfe folder/inside.txt"));
        QVERIFY(!lstatBytes(folder));

        // Dropped from outside by such a name, and removed from the tray by it.
        const QByteArray outside = QFile::encodeName(t.fx.outside) + "/r\xe9sum\xe9.txt";
        QVERIFY(writeBytes(outside, "cv"));
        const QUrl dropped =
            QUrl::fromEncoded("file://" + QUrl::toPercentEncoding(t.fx.outside, "/") + "/r%E9sum%E9.txt");
        QVERIFY(takeDrop(*t.shelf, {dropped}, true));
        QCOMPARE(t.shelf->items->size(), 1);
        QVERIFY(lstatBytes(tray + "/r\xe9sum\xe9.txt") && !lstatBytes(outside));
        t.shelf->remove(t.shelf->items->at(0).url);
        QVERIFY(!lstatBytes(tray + "/r\xe9sum\xe9.txt"));
        QVERIFY(t.shelf->items->isEmpty());
    }

    void isDirectoryReadsTheEntryItself()
    {
        Tray t;
        QDir().mkpath(t.fx.in("folder"));
        TrayFixture::write(t.fx.in("file"));
        QVERIFY(t.shelf->isDirectory(t.fx.inUrl("folder")));
        QVERIFY(!t.shelf->isDirectory(t.fx.inUrl("file")));
        QVERIFY(!t.shelf->isDirectory(t.fx.inUrl("gone")));
        QVERIFY(!t.shelf->isDirectory(QUrl("http://example.com/")));
    }

    // ---- Thumbnails ---------------------------------------------------------------------

    // The images themselves are ShelfImages' (tst_shelfimages); the tray asks for them by URL and
    // keeps them to what it lists.
    void imagesAreAskedForByUrlAndFollowTheListing()
    {
        Tray t;
        TrayFixture::write(t.fx.in("a.png"));
        TrayFixture::write(t.fx.in("b.png"));
        t.shelf->start();
        // A listing alone asks for none: only the rows that show a file do.
        QVERIFY(t.thumbnailer.requests.isEmpty());
        t.showOnDisplayOfScale(1);
        t.shelf->loadThumbnail(t.fx.inUrl("a.png"));
        t.shelf->loadThumbnail(t.fx.inUrl("b.png"));
        t.shelf->loadPreview(t.fx.inUrl("b.png"));
        QCOMPARE(t.thumbnailer.requests.size(), 3);
        while (!t.thumbnailer.requests.isEmpty())
            t.thumbnailer.complete(0, QImage(4, 4, QImage::Format_RGB32));
        QCOMPARE(t.shelf->thumbnails->keys(), QStringList({t.fx.in("a.png"), t.fx.in("b.png")}));
        QCOMPARE(t.shelf->previews->keys(), QStringList{t.fx.in("b.png")});

        t.shelf->remove(t.fx.inUrl("b.png"));
        QCOMPARE(t.shelf->thumbnails->keys(), QStringList{t.fx.in("a.png")});
        QVERIFY(t.shelf->previews->isEmpty());
        // The tray's previews go with the open island's caches it was given.
        t.shelf->loadPreview(t.fx.inUrl("a.png"));
        t.thumbnailer.complete(0, QImage(4, 4, QImage::Format_RGB32));
        t.caches.release();
        QVERIFY(t.shelf->previews->isEmpty());
    }

    void lateThumbnailForAGoneControllerIsDropped()
    {
        Tray t;
        TrayFixture::write(t.fx.in("a.png"));
        t.shelf->start();
        t.shelf->loadThumbnail(t.fx.inUrl("a.png"));
        t.shelf.reset();
        t.thumbnailer.complete(0, QImage(4, 4, QImage::Format_RGB32)); // must not touch the controller
    }

    // ---- The folder watcher -------------------------------------------------------------

    void watcherFollowsOtherPrograms()
    {
        Tray t(true);
        TrayFixture::write(t.fx.in("a"));
        t.shelf->start();
        QVERIFY(t.shelf->isWatching());
        QVERIFY(t.shelf->dirFD() >= 0);

        TrayFixture::write(t.fx.in("b"));
        QTRY_COMPARE(t.names(), (QStringList{"a", "b"}));
        QCOMPARE(t.changes, 0); // additions by others sweep nothing
        QVERIFY(QFile::rename(t.fx.in("b"), t.fx.in("c")));
        QTRY_COMPARE(t.names(), (QStringList{"a", "c"}));
        QCOMPARE(t.changes, 0);
        QVERIFY(QFile::remove(t.fx.in("a")));
        QTRY_COMPARE(t.names(), (QStringList{"c"}));
        QCOMPARE(t.changes, 1);

        // The tray's own operation reloads at once; the watcher's later event reports nothing more.
        t.shelf->remove(t.fx.inUrl("c"));
        QCOMPARE(t.changes, 2);
        QTest::qWait(100);
        QCOMPARE(t.changes, 2);
    }

    void deletedTrayFolderComesBackAndIsWatched()
    {
        Tray t(true);
        TrayFixture::write(t.fx.in("a"));
        TrayFixture::write(t.fx.in("sub/b"));
        t.shelf->start();
        const int firstFd = t.shelf->dirFD();
        const int descriptors = openDescriptorCount();
        QVERIFY(QDir(t.fx.tray).removeRecursively());
        QTRY_VERIFY(QFileInfo(t.fx.tray).isDir());
        QTRY_VERIFY(t.names().isEmpty());
        QVERIFY(t.changes >= 1);
        QVERIFY(t.shelf->isWatching());
        QCOMPARE(openDescriptorCount(), descriptors); // the old watcher's descriptor is closed
        Q_UNUSED(firstFd);
        const int changes = t.changes;
        TrayFixture::write(t.fx.in("new"));
        QTRY_COMPARE(t.names(), QStringList{"new"});
        QCOMPARE(t.changes, changes);
        QCOMPARE(QFileInfo(t.fx.tray).permissions() & 0x0077, QFileDevice::Permissions());
    }

    void renamedTrayFolderComesBackAndIsWatched()
    {
        // A file manager's "Move to Trash" renames the folder.
        Tray t(true);
        TrayFixture::write(t.fx.in("a"));
        t.shelf->start();
        const int descriptors = openDescriptorCount();
        QVERIFY(QDir().rename(t.fx.tray, t.fx.root.filePath("moved")));
        QTRY_VERIFY(QFileInfo(t.fx.tray).isDir());
        QTRY_VERIFY(t.names().isEmpty());
        QCOMPARE(t.changes, 1);
        QCOMPARE(openDescriptorCount(), descriptors); // the moved folder's watcher is gone
        // The moved folder is the tray no more; the new one is watched.
        TrayFixture::write(t.fx.root.filePath("moved/b"));
        TrayFixture::write(t.fx.in("c"));
        QTRY_COMPARE(t.names(), QStringList{"c"});
        // Drops land in it.
        TrayFixture::write(t.fx.out("d"), "d");
        QVERIFY(takeDrop(*t.shelf, {t.fx.outUrl("d")}, true));
        QCOMPARE(TrayFixture::read(t.fx.in("d")), QByteArray("d"));
        QVERIFY(t.shelf->refusal().isEmpty());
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
        TrayServices fakes;
        fakes.watchers.failOpen = true;
        ShelfController shelf(fakes.over(tray, fx.desktop));
        shelf.start();
        if (condition == "full") // hidden, so never listed
            TrayFixture::write(tray + "/.filler", QByteArray(64 * 1024, 'f'));
        if (condition == "moved" || condition == "file")
            QVERIFY(QDir().rename(tray, fx.root.filePath("Trash-moved")));
        if (condition == "file")
            TrayFixture::write(tray, "not a folder");
        TrayFixture::write(fx.out("note.txt"), QByteArray(8 * 1024, 'n'));
        const QList<QUrl> drop{QUrl::fromLocalFile(fx.out("note.txt"))};

        for (bool move : {false, true}) {
            QCOMPARE(shelf.canStore(drop, move), refusal.isEmpty());
            QCOMPARE(shelf.refusal(), refusal);
        }
        QVERIFY(takeDrop(shelf, drop, false));
        QCOMPARE(TrayFixture::read(fx.out("note.txt")).size(), 8 * 1024);
        QCOMPARE(QFileInfo::exists(tray + "/note.txt"), refusal.isEmpty());
        QCOMPARE(shelf.refusal(), refusal);
        QVERIFY(!TrayFixture::allEntries(QFileInfo(tray).isDir() ? tray : fx.root.path()).join(' ').contains("partial"));

        // Once the cause has gone, the tray says nothing more.
        if (condition == "full") {
            QVERIFY(QFile::remove(tray + "/.filler"));
            shelf.recheckRefusal();
            QCOMPARE(shelf.refusal(), QString());
        }
    }

    void revokeReplacesTheWatcher()
    {
        Tray t;
        TrayFixture::write(t.fx.in("a"));
        t.shelf->start();
        FakeFolderWatcher* first = t.watchers.current();
        QVERIFY(first);
        QCOMPARE(t.shelf->dirFD(), first->descriptor());
        QVERIFY(QDir(t.fx.tray).removeRecursively());
        first->emitEvents(FolderWatcher::Revoke);
        QVERIFY(first->isCancelled());
        FakeFolderWatcher* second = t.watchers.current();
        QVERIFY(second && second != first);
        QCOMPARE(t.shelf->dirFD(), second->descriptor());
        QVERIFY(QFileInfo(t.fx.tray).isDir());
        QCOMPARE(t.changes, 1);
        // A plain write on the new watcher reloads; a rename (the folder moved away) replaces it.
        second->emitEvents(FolderWatcher::Write);
        QCOMPARE(t.watchers.current(), second);
        second->emitEvents(FolderWatcher::Write | FolderWatcher::Rename);
        QVERIFY(second->isCancelled());
        QVERIFY(t.watchers.current() != second);
        QCOMPARE(t.changes, 1);
        QTRY_VERIFY(!isAlive(t, first));
    }

    void watcherThatCannotOpenLeavesNoWatcher()
    {
        Tray t;
        t.watchers.failOpen = true;
        t.shelf->start();
        QVERIFY(!t.shelf->isWatching());
        QCOMPARE(t.shelf->dirFD(), -1);
    }

    void stopEndsWatching()
    {
        Tray t;
        t.shelf->start();
        FakeFolderWatcher* watcher = t.watchers.current();
        t.shelf->stop();
        QVERIFY(watcher->isCancelled());
        QVERIFY(!t.shelf->isWatching());
        QCOMPARE(t.shelf->dirFD(), -1);
        t.shelf->stop();
    }

private:
    static bool isAlive(const Tray& t, FakeFolderWatcher* watcher)
    {
        for (const auto& made : t.watchers.made)
            if (made.data() == watcher)
                return true;
        return false;
    }
};

int main(int argc, char** argv)
{
    TemporaryDataHome home;
    QGuiApplication app(argc, argv);
    ShelfControllerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shelfcontroller.moc"
