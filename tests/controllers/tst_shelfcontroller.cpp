/*
 * Tests the shelf controller: listing a tray folder, taking drops into it, evicting the earliest
 * arrivals to the Trash past a limit, removing, clearing and saving entries to a new Desktop
 * folder, asking for thumbnails, and following the folder through a watcher. Each test builds a
 * Tray, which pairs real temporary folders from TrayFixture with recording fakes from TrayServices
 * and hands both to the controller through over(). A test calls start() before acting, then checks
 * the listing through names(), the onChange count, what the fakes recorded and the files on disk.
 * Work the controller hands to its worker is awaited with trayWorkerDone before its results are
 * checked. main sets a temporary data home before the application exists, so the Trash and the
 * tray folder stay inside it.
 */
#include "controllers/ShelfController.h"
#include "platform/linux/InotifyFolderWatcher.h"
#include "support/TemporaryDataHome.h"
#include "support/TrayFixture.h"
#include "support/TrayServices.h"

#include <QProcess>
#include <QSemaphore>
#include <QtTest>

#include <atomic>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using Result = FileOps::Result;

namespace {

/// A tray over real temporary folders with recording fakes for what lies outside the files.
struct Tray : TrayServices {
    // Declared before shelf, so the folders are built first and destroyed only after the
    // controller is gone.
    TrayFixture fx;
    // Held by pointer so a test can destroy the controller early while the fakes it was given stay
    // alive, as lateThumbnailForAGoneControllerIsDropped does.
    std::unique_ptr<ShelfController> shelf;
    // Counts onChange calls; tests compare it to tell which operations report a change and which
    // stay silent.
    int changes = 0;

    // With realWatcher false the watcher factory from TrayServices stays in place, and tests drive
    // its fake watchers by hand; with true the controller watches the folder through inotify and
    // sees real events.
    explicit Tray(bool realWatcher = false)
    {
        ShelfServices services = over(fx.tray, fx.desktop);
        // The factory is swapped in the services before the controller is constructed, since the
        // controller receives its services only at construction here.
        if (realWatcher)
            services.watcherFactory = &InotifyFolderWatcher::open;
        shelf = std::make_unique<ShelfController>(services);
        // Captures this; that is sound only because the controller is owned by the Tray and cannot
        // outlive it.
        shelf->onChange = [this] { ++changes; };
    }

    /// Makes the main display one of `scale` device pixels per point.
    void showOnDisplayOfScale(double scale)
    {
        // A single 1920 by 1080 display whose scale is the only value tests vary; it is set before
        // thumbnails are asked for.
        ScreenInfo display;
        display.frame = QRectF(0, 0, 1920, 1080);
        display.scale = scale;
        screens.setScreens({display});
    }

    // Names of the controller's current items in listing order, so tests can compare order as well
    // as content.
    QStringList names() const
    {
        QStringList result;
        for (const ShelfItem& item : shelf->items.get())
            result << item.name();
        return result;
    }

    /// Renames of anything below `folder` fail as renames across file systems do.
    void renamesFromCrossDevice(const QString& folder)
    {
        // For a source below folder the hook answers CrossDevice in place of the rename; nullopt
        // lets every other rename go ahead.
        ops.onRename = [folder](const QString& from, const QString&) {
            return from.startsWith(folder) ? std::optional(Result::CrossDevice) : std::nullopt;
        };
    }
};

// Path of an entry in the Trash's files folder under the data home; trashed("") yields that folder
// with its trailing slash, which namesThatAreNotUtf8... appends raw bytes to.
QString trashed(const QString& name)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files/" + name;
}

/// Writes a file named by raw bytes, which need not be UTF-8.
bool writeBytes(const QByteArray& path, const QByteArray& content)
{
    // O_EXCL makes the call fail if the path already exists, so nothing is overwritten; O_CLOEXEC
    // keeps the descriptor out of the child programs a test starts.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // A short write counts as a failure, just like an error.
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    // close runs even after a failed write, so the descriptor is never leaked; the result is true
    // only if both succeeded.
    return ::close(fd) == 0 && written;
}

// Uses lstat, so a link is not followed and a dangling one still counts as present; the path is
// raw bytes, so names that are not UTF-8 are checked exactly as written.
bool lstatBytes(const QByteArray& path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
}

// The record the Trash keeps for each entry, in its info folder, named after the entry with
// .trashinfo appended.
QString trashRecord(const QString& name)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/info/" + name
        + ".trashinfo";
}

/// Sets a file's modification time `seconds` into the past.
bool age(const QString& path, int seconds)
{
    // setFileTime needs an open file, hence the ReadWrite open; for example, age(path, 120) sets
    // the modification time to two minutes before now.
    QFile file(path);
    return file.open(QIODevice::ReadWrite)
        && file.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime);
}

/// Where each entry named `count` files once in `tray` has gone: each must be either still in
/// the tray or in the Trash with its record naming where it came from, never both or neither.
/// Returns what is wrong, or nothing; counts those in the Trash.
QString checkEachInOnePlace(const QString& tray, int count, int& inTrash)
{
    // Reset on each call because the caller reuses one variable for both of its checks.
    inTrash = 0;
    for (int index = 0; index < count; ++index) {
        // Index 7 becomes "file 0007": four digits padded with zeros, the same form the test used
        // when writing the files.
        const QString name = QStringLiteral("file %1").arg(index, 4, 10, QLatin1Char('0'));
        const bool inTray = TrayFixture::exists(tray + '/' + name);
        const bool trashedEntry = TrayFixture::exists(trashed(name));
        // Equal flags mean both places or neither, and either case is a failure.
        if (inTray == trashedEntry)
            return name + (inTray ? " is in the tray and in the Trash" : " is gone");
        if (!trashedEntry)
            continue;
        ++inTrash;
        const QByteArray record = TrayFixture::read(trashRecord(name));
        // The Path line must hold the entry's full path percent-encoded with '/' left as is; the
        // newlines on both sides make it match the whole line rather than a prefix of a longer
        // path.
        if (!record.contains("\nPath=" + QUrl::toPercentEncoding(tray + '/' + name, "/") + '\n'))
            return name + " is in the Trash without its record: " + QString::fromUtf8(record);
    }
    return {};
}

// Counts this process's open descriptors by listing /proc/self/fd; tests compare two counts taken
// the same way to see whether a descriptor was left open.
int openDescriptorCount() { return QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size(); }

} // namespace

// A Qt Test object: each private slot is a test, and a slot ending in _data supplies the rows for
// the test of the same name.
class ShelfControllerTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test; if the data home is not under the temporary folder, the run fails
    // before anything touches real data.
    void initTestCase()
    {
        // The Trash and the default tray folder live under the data home; keep them in a
        // temporary folder (the environment is set before the application starts, in main).
        QVERIFY(qEnvironmentVariable("XDG_DATA_HOME").startsWith(QDir::tempPath()));
    }

    void trayFolderIsPrivateUnderTheDataHome()
    {
        // Removed first, so the controller has to create the folder itself; the checks then find
        // it with mode 0700, owner only.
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
        // Before start there is no watcher, and dirFD reports -1.
        QVERIFY(!shelf.isWatching());
        QCOMPARE(shelf.dirFD(), -1);
    }

    void listingSortsByNameAndSkipsHiddenEntries()
    {
        Tray t;
        // Eight entries are made; only .hidden is skipped, so seven are listed, including a
        // dangling link and a FIFO.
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
        // a.txt and A.txt are compared as a set, since only their place ahead of the others is
        // fixed; b.txt comes before C, so case does not decide the rest of the order.
        QCOMPARE(QSet<QString>(firstTwo.begin(), firstTwo.end()), (QSet<QString>{"a.txt", "A.txt"}));
        QCOMPARE(names.mid(2), (QStringList{"b.txt", "C", "dangling", "folder", "pipe"}));
        // The first listing is not reported as a change.
        QCOMPARE(t.changes, 0);
        // An item's id is its full path in the tray.
        QCOMPARE(t.shelf->items->first().id(), t.fx.in(names.first()));
    }

    void disabledTrayStoresNothing()
    {
        Tray t;
        TrayFixture::write(t.fx.out("a"));
        t.shelf->start();
        t.shelf->enabled = false;
        // A disabled tray still accepts the drop, but the source stays where it was and nothing is
        // listed or reported.
        QVERIFY(takeDrop(*t.shelf, {t.fx.outUrl("a")}, true));
        QVERIFY(TrayFixture::exists(t.fx.out("a")));
        QVERIFY(t.names().isEmpty());
        QCOMPARE(t.changes, 0);
    }

    void evictionTakesEarliestArrivalsToTheTrash()
    {
        Tray t;
        for (const char* name : {"a", "b", "c", "d"})
            TrayFixture::write(t.fx.in(name), name);
        // Arrival times come from the fake file operations; c has none, so it sorts first: c, then
        // b (100), d (200), a (300).
        t.ops.arrivalTimes[t.fx.in("a")] = 300;
        t.ops.arrivalTimes[t.fx.in("b")] = 100;
        t.ops.arrivalTimes[t.fx.in("c")] = std::nullopt; // unreadable: counts as earliest
        t.ops.arrivalTimes[t.fx.in("d")] = 200;
        t.shelf->maxItems = 2;
        t.shelf->start();
        // With a limit of 2 and four entries, start alone evicts nothing.
        QCOMPARE(t.names().size(), 4); // a folder over the limit at launch is left alone
        // Evicts down to the limit: c and b leave the listing at once, and their moves to the
        // Trash run on the worker.
        t.shelf->enforceMaxItems();
        // The tray shows what it keeps at once; the Trash follows on the worker.
        QCOMPARE(t.names(), (QStringList{"a", "d"}));
        QVERIFY(trayWorkerDone(*t.shelf));
        QCOMPARE(t.names(), (QStringList{"a", "d"}));
        // The fake records the moves in arrival order: c first, then b.
        QCOMPARE(t.ops.trashed, (QStringList{t.fx.in("c"), t.fx.in("b")}));
        QVERIFY(t.ops.removed.isEmpty());
        QCOMPARE(TrayFixture::read(trashed("c")), QByteArray("c"));
        // The record for c is reached from the files folder through "../info", and begins with the
        // Trash's header and a Path line.
        QVERIFY(TrayFixture::read(trashed("../info/c.trashinfo")).startsWith("[Trash Info]\nPath="));
        QVERIFY(t.log.lines().isEmpty());
        QCOMPARE(t.changes, 0); // a change of the limit sweeps nothing
    }

    void equalArrivalsEvictInNameOrder()
    {
        Tray t;
        for (const char* name : {"b", "a", "c"}) {
            TrayFixture::write(t.fx.in(name));
            // All three share one arrival time, so with a limit of 2 the tie goes to the lowest
            // name and only a leaves.
            t.ops.arrivalTimes[t.fx.in(name)] = 5;
        }
        t.ops.onTrash = [](const QString&) { return std::optional(Result::Ok); };
        t.shelf->maxItems = 2;
        t.shelf->start();
        t.shelf->enforceMaxItems();
        QVERIFY(trayWorkerDone(*t.shelf));
        QCOMPARE(t.ops.trashed, QStringList{t.fx.in("a")});
    }

    void aFileMovedOntoAFullTrayIsNeverEvicted()
    {
        Tray t;
        for (const char* name : {"one", "two", "three"})
            TrayFixture::write(t.fx.in(name), name);
        // The tray is already at its limit of 3 when the fourth entry arrives by a move.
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
        // The drop itself is reported once.
        QCOMPARE(t.changes, 1);
    }

    void aDropTakesNoMoreThanTheTrayHolds_data()
    {
        // The same test runs as a copy and as a move.
        QTest::addColumn<bool>("move");
        QTest::newRow("copy") << false;
        QTest::newRow("move") << true;
    }
    void aDropTakesNoMoreThanTheTrayHolds()
    {
        QFETCH(bool, move);
        Tray t;
        TrayFixture::write(t.fx.in("old"));
        // "old" arrives at time 1, so it is the first to leave once the drop pushes the tray past
        // its limit of 2.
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
        // A move removes the source only for the entries that were taken; a copy leaves every
        // source.
        QCOMPARE(TrayFixture::exists(t.fx.out("x")), !move);
        QCOMPARE(TrayFixture::exists(t.fx.out("y")), !move);
        QCOMPARE(TrayFixture::read(t.fx.out("z")), QByteArray("z"));
    }

    void evictedEntriesStayOutOfTheListWhileTheyLeave()
    {
        Tray t(true);
        for (const char* name : {"a", "b", "c", "d", "e"}) {
            TrayFixture::write(t.fx.in(name), name);
            // Arrival times are the names' character codes, so a < b < ... < e; a limit of 2
            // evicts a, b and c.
            t.ops.arrivalTimes[t.fx.in(name)] = name[0];
        }
        // The first move to the Trash is held, as on a slow disk, while the folder changes.
        QSemaphore gate;
        // Set by the first move to the Trash, so only that move waits at the gate.
        std::atomic_bool held = false;
        t.ops.onTrash = [&](const QString&) -> std::optional<Result> {
            if (!held.exchange(true))
                gate.tryAcquire(1, 10000);
            return std::nullopt;
        };
        // If the test returns early on a failed check, the guard opens the gate so the worker is
        // not left waiting; it is dismissed before the normal release below.
        auto release = qScopeGuard([&gate] { gate.release(); });
        t.shelf->maxItems = 2;
        t.shelf->start();
        t.shelf->enforceMaxItems();
        QCOMPARE(t.names(), (QStringList{"d", "e"}));
        // Waits until the worker is actually blocked inside the first move.
        QTRY_VERIFY(held.load());

        // Another program adds a file: the listing it sets off keeps the evicted ones out.
        TrayFixture::write(t.fx.in("f"), "f");
        // a, b and c are still on disk, yet the listing set off by the new file leaves them out.
        QTRY_COMPARE(t.names(), (QStringList{"d", "e", "f"}));
        t.shelf->refresh();
        QCOMPARE(t.names(), (QStringList{"d", "e", "f"}));
        // The controller still reports an eviction in progress while the move is held.
        QVERIFY(t.shelf->isEvicting());

        release.dismiss();
        gate.release();
        QVERIFY(trayWorkerDone(*t.shelf));
        QCOMPARE(t.names(), (QStringList{"d", "e", "f"}));
        for (const char* name : {"a", "b", "c"})
            QCOMPARE(TrayFixture::read(trashed(name)), QByteArray(name));
        // Gives late inotify events from the moves to the Trash time to arrive; the listing must
        // stay the same.
        QTest::qWait(100); // the watcher's last events
        QCOMPARE(t.names(), (QStringList{"d", "e", "f"}));
        QCOMPARE(t.changes, 0); // evicting for the limit sweeps nothing, and no count fell
    }

    void anEvictionCutShortLeavesEachEntryInOnePlace_data()
    {
        QTest::addColumn<QString>("end");
        // The helper either is killed midway ("kill") or ends by itself ("quit").
        QTest::newRow("killed") << "kill";
        QTest::newRow("quit") << "quit";
    }
    void anEvictionCutShortLeavesEachEntryInOnePlace()
    {
        QFETCH(QString, end);
        const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
        // The Trash is emptied so the counts below start from nothing.
        QVERIFY(!TrayFixture::exists(trash) || QDir(trash).removeRecursively());
        TrayFixture fx;
        constexpr int count = 200;
        for (int index = 0; index < count; ++index)
            TrayFixture::write(fx.in(QStringLiteral("file %1").arg(index, 4, 10, QLatin1Char('0'))));

        QProcess program;
        // The helper's path comes in through TRAY_EVICTOR_PATH; it gets the tray and how to end,
        // and prints "evicting" once it begins.
        program.start(QStringLiteral(TRAY_EVICTOR_PATH), {fx.tray, end});
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(program.canReadLine(), 10000);
        QCOMPARE(program.readLine(), QByteArray("evicting\n"));
        if (end == "kill") {
            // QDir::count includes "." and "..", so 22 means at least 20 entries have reached the
            // Trash before the kill.
            QTRY_VERIFY_WITH_TIMEOUT(QDir(trash + "/files").count() >= 2 + 20, 10000);
            program.kill();
        }
        QVERIFY(program.waitForFinished(10000));

        // Cut short midway: some entries went, the others stayed, each whole and in one place.
        int inTrash = 0;
        const QString wrong = checkEachInOnePlace(fx.tray, count, inTrash);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        // At least 20 left, but fewer than 199, so the run ended before eviction was complete.
        QVERIFY2(inTrash >= 20 && inTrash < count - 1, qPrintable(QString::number(inTrash)));

        // Ending between a record and its move leaves the record alone; the next run's first
        // eviction removes it, and takes the entry to the Trash as it should.
        const QString stranded = QDir(fx.tray).entryList(QDir::Files, QDir::Name).first();
        TrayFixture::write(trashRecord(stranded),
                           "[Trash Info]\nPath=" + QUrl::toPercentEncoding(fx.tray + '/' + stranded, "/")
                               + "\nDeletionDate=2026-01-01T00:00:00\n");
        // Every record, the hand-written one included, is backdated two minutes before the next
        // run.
        for (const QString& record : QDir(trash + "/info").entryList(QDir::Files))
            QVERIFY(age(trash + "/info/" + record, 120));
        TrayServices services;
        ShelfController shelf(services.over(fx.tray, fx.desktop));
        // A fresh controller on the same tray with a limit of 1 must evict all but one of the 200
        // files.
        shelf.maxItems = 1;
        shelf.start();
        shelf.enforceMaxItems();
        // Each move to the Trash is synced to the disk: a busy one takes a while for them all.
        QVERIFY(trayWorkerDone(shelf, 60000));
        QCOMPARE(shelf.items->size(), 1);
        const QString kept = checkEachInOnePlace(fx.tray, count, inTrash);
        QVERIFY2(kept.isEmpty(), qPrintable(kept));
        // 199 in the Trash, each with exactly one record, including the file whose record was
        // written by hand.
        QCOMPARE(inTrash, count - 1);
        // Both counts include "." and "..", so equal counts mean one record per trashed entry.
        QCOMPARE(QDir(trash + "/info").count(), QDir(trash + "/files").count());
    }

    // ---- Drops on the worker ------------------------------------------------------------

    void entryThatCannotReachTheTrashStaysAndIsLogged_data()
    {
        QTest::addColumn<bool>("dragOut");
        // The same failure is reached by eviction and by removal after a drag out.
        QTest::newRow("eviction") << false;
        QTest::newRow("drag out") << true;
    }
    void entryThatCannotReachTheTrashStaysAndIsLogged()
    {
        QFETCH(bool, dragOut);
        // A Trash that cannot be made: a plain file where its folder belongs.
        const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
        QVERIFY(!TrayFixture::exists(trash) || QDir(trash).removeRecursively());
        // A plain file where the Trash folder belongs, so the Trash cannot be created.
        TrayFixture::write(trash, "not a folder");
        // Removes that file when the test ends, even after a failed check.
        auto restore = qScopeGuard([&trash] { QFile::remove(trash); });
        Tray t;
        for (const char* name : {"a b", "c"})
            TrayFixture::write(t.fx.in(name), name);
        t.ops.arrivalTimes[t.fx.in("a b")] = 1;
        // A limit of 1 evicts "a b", which has the earliest arrival; 12 evicts nothing, so only
        // the drag out acts.
        t.shelf->maxItems = dragOut ? 12 : 1;
        t.shelf->start();
        const QString cwd = QDir::currentPath();
        // With the working directory at the fixture root, a relative path used by mistake would
        // show up as root/files, which is checked below.
        QVERIFY(QDir::setCurrent(t.fx.root.path()));
        if (dragOut)
            t.shelf->removeAfterDragOut(t.fx.inUrl("a b"));
        else
            t.shelf->enforceMaxItems();
        QVERIFY(trayWorkerDone(*t.shelf));
        QVERIFY(QDir::setCurrent(cwd));

        t.shelf->refresh();
        QCOMPARE(t.names(), (QStringList{"a b", "c"}));
        QCOMPARE(TrayFixture::read(t.fx.in("a b")), QByteArray("a b"));
        // One attempt to reach the Trash is recorded, nothing is deleted outright, and the entry
        // stays whole in the tray.
        QCOMPARE(t.ops.trashed, QStringList{t.fx.in("a b")});
        QVERIFY(t.ops.removed.isEmpty());
        QVERIFY(!TrayFixture::exists(t.fx.root.filePath("files")));
        QCOMPARE(t.log.lines().size(), 1);
        QVERIFY2(t.log.lines()[0].contains("to the Trash"), qPrintable(t.log.lines()[0]));
        // The single log line names the entry by its fully encoded URL, so the space appears as
        // %20.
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
        // Paths outside the tray, hidden entries and the tray folder itself are never deleted, but
        // each call still reports a change.
        t.shelf->remove(t.fx.outUrl("outside"));
        t.shelf->remove(t.fx.inUrl(".hidden"));
        t.shelf->remove(QUrl::fromLocalFile(t.fx.tray));
        QCOMPARE(TrayFixture::read(t.fx.out("outside")), QByteArray("keep"));
        QVERIFY(TrayFixture::exists(t.fx.in(".hidden")));
        QVERIFY(TrayFixture::exists(t.fx.tray));
        // Three calls, three changes, though none of them removed anything.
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
        // A link in the tray pointing at a folder outside it that holds data.
        QVERIFY(::symlink(QFile::encodeName(t.fx.out("precious")).constData(),
                          QFile::encodeName(t.fx.in("link")).constData()) == 0);
        t.shelf->start();
        // The link is read as itself rather than followed, so it is not a directory.
        QVERIFY(!t.shelf->isDirectory(t.fx.inUrl("link")));
        if (clear)
            t.shelf->clearAll();
        else
            t.shelf->remove(t.fx.inUrl("link"));
        QVERIFY(!TrayFixture::exists(t.fx.in("link")));
        // Only the link goes, whether removed alone or cleared with everything; the target's
        // contents survive.
        QCOMPARE(TrayFixture::read(t.fx.out("precious/data.txt")), QByteArray("data"));
    }

    void clearAllDeletesListedEntriesAndAlwaysReports()
    {
        Tray t;
        t.shelf->start();
        // Clearing an empty tray still reports a change.
        t.shelf->clearAll();
        QCOMPARE(t.changes, 1);
        TrayFixture::write(t.fx.in("a"));
        TrayFixture::write(t.fx.in("folder/inner"));
        TrayFixture::write(t.fx.in(".hidden"), "kept");
        // reload picks up entries written after start.
        t.shelf->reload();
        t.shelf->clearAll();
        QVERIFY(t.names().isEmpty());
        // Listed entries go, the folder with its contents included; the hidden entry stays.
        QCOMPARE(TrayFixture::allEntries(t.fx.tray), QStringList{".hidden"});
        QVERIFY(t.ops.trashed.isEmpty()); // clearing deletes outright, as the settings say
        QCOMPARE(t.changes, 2);
    }

    void refreshReportsOnlyACountChange()
    {
        Tray t;
        TrayFixture::write(t.fx.in("a"));
        t.shelf->start();
        // Same count, no report; unlinking a takes the count from 1 to 0 and adding b takes it
        // back to 1, each reported once.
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
        // "New Folder" exists as a folder and "New Folder 1" as a file, so the first free name is
        // "New Folder 2".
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
        // The folder that already existed receives nothing.
        QVERIFY(QDir(t.fx.desktop + "/New Folder").isEmpty());
        QVERIFY(t.names().isEmpty());
        QCOMPARE(t.changes, 1);
        // The new folder is shown once, after everything has moved.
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
        // The other program's folder is left holding only its own file; the tray's entries go to
        // "New Folder 1" instead.
        QCOMPARE(TrayFixture::allEntries(t.fx.desktop + "/New Folder"), QStringList{"theirs.txt"});
        QCOMPARE(TrayFixture::read(t.fx.desktop + "/New Folder 1/a.txt"), QByteArray("a"));
        QCOMPARE(t.revealer.revealed, QStringList{t.fx.desktop + "/New Folder 1"});
    }

    void saveAllStopsWhenTheFolderCannotBeMade()
    {
        Tray t;
        TrayFixture::write(t.fx.in("a.txt"));
        t.shelf->start();
        // Every folder creation fails, so nothing moves, nothing is reported and nothing is shown.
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
        // Renames out of the tray fail as across file systems, so each entry is copied and then
        // its source is removed.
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
        // A hidden partial-copy folder is removed at start; other hidden entries are left alone.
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
        // Folder name beginning with two bytes that are not valid UTF-8.
        const QByteArray folder = tray + "/\xff\xfe folder";
        QVERIFY(writeBytes(menu, "menu"));
        QVERIFY(::mkdir(folder.constData(), 0700) == 0);
        QVERIFY(writeBytes(folder + "/inside.txt", "inside"));
        t.shelf->start();
        // Both entries are listed even though their names cannot be decoded.
        QCOMPARE(t.shelf->items->size(), 2);
        // Finds an item by its shown name; an empty item is returned if none matches, which the
        // empty-URL check below catches.
        auto listedAs = [&t](const QString& shown) {
            for (const ShelfItem& item : t.shelf->items.get())
                if (item.shownName() == shown)
                    return item;
            return ShelfItem{};
        };
        const ShelfItem file = listedAs(QStringLiteral("caf\uFFFD menu.txt"));
        // Each undecodable byte shows as U+FFFD, so the two leading bytes show as two replacement
        // characters.
        const ShelfItem directory = listedAs(QStringLiteral("\uFFFD\uFFFD folder"));
        QVERIFY(!file.url.isEmpty() && !directory.url.isEmpty());
        // The URL names the real bytes: what a drop target or the clipboard reads back.
        QCOMPARE(file.url.toEncoded(), "file://" + QUrl::toPercentEncoding(t.fx.tray, "/") + "/caf%E9%20menu.txt");
        QVERIFY(t.shelf->isDirectory(directory.url));

        // Removed, trashed after a drag out, and saved to the Desktop by their bytes.
        t.shelf->removeAfterDragOut(file.url);
        QVERIFY(!lstatBytes(menu));
        // The file reaches the Trash under its original bytes.
        QVERIFY(lstatBytes(QFile::encodeName(trashed("")) + "caf\xe9 menu.txt"));
        t.shelf->saveAllToNewDesktopFolder();
        // The folder moves to the Desktop with its contents and keeps its byte name.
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
        // Removed through the URL the tray itself listed.
        t.shelf->remove(t.shelf->items->at(0).url);
        QVERIFY(!lstatBytes(tray + "/r\xe9sum\xe9.txt"));
        QVERIFY(t.shelf->items->isEmpty());
    }

    void isDirectoryReadsTheEntryItself()
    {
        Tray t;
        QDir().mkpath(t.fx.in("folder"));
        TrayFixture::write(t.fx.in("file"));
        // Works without start, reading the entry on disk; a missing path and a URL that is not a
        // local file both give false.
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
        // Listing alone requests no images; three requests are made by URL and completed one at a
        // time from the front of the queue.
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
        // Keys are the entries' full paths; a has only a thumbnail and b has both a thumbnail and
        // a preview.
        QCOMPARE(t.shelf->thumbnails->keys(), QStringList({t.fx.in("a.png"), t.fx.in("b.png")}));
        QCOMPARE(t.shelf->previews->keys(), QStringList{t.fx.in("b.png")});

        t.shelf->remove(t.fx.inUrl("b.png"));
        // Removing b drops its thumbnail and its preview along with the entry.
        QCOMPARE(t.shelf->thumbnails->keys(), QStringList{t.fx.in("a.png")});
        QVERIFY(t.shelf->previews->isEmpty());
        // The tray's previews go with the open island's caches it was given.
        t.shelf->loadPreview(t.fx.inUrl("a.png"));
        t.thumbnailer.complete(0, QImage(4, 4, QImage::Format_RGB32));
        // Releasing the caches given to the controller empties its previews as well.
        t.caches.release();
        QVERIFY(t.shelf->previews->isEmpty());
    }

    void lateThumbnailForAGoneControllerIsDropped()
    {
        Tray t;
        TrayFixture::write(t.fx.in("a.png"));
        t.shelf->start();
        t.shelf->loadThumbnail(t.fx.inUrl("a.png"));
        // The controller is destroyed while a request is still pending; the late completion must
        // not reach it, and the test passes if nothing fails.
        t.shelf.reset();
        t.thumbnailer.complete(0, QImage(4, 4, QImage::Format_RGB32)); // must not touch the controller
    }

    // ---- The folder watcher -------------------------------------------------------------

    void watcherFollowsOtherPrograms()
    {
        Tray t(true);
        TrayFixture::write(t.fx.in("a"));
        t.shelf->start();
        // With the inotify watcher the controller holds an open descriptor on the tray folder.
        QVERIFY(t.shelf->isWatching());
        QVERIFY(t.shelf->dirFD() >= 0);

        TrayFixture::write(t.fx.in("b"));
        QTRY_COMPARE(t.names(), (QStringList{"a", "b"}));
        // A file added by another program is listed without being reported, and a rename within
        // the folder is not reported either; the removal of a, which lowers the count, is
        // reported.
        QCOMPARE(t.changes, 0); // additions by others sweep nothing
        QVERIFY(QFile::rename(t.fx.in("b"), t.fx.in("c")));
        QTRY_COMPARE(t.names(), (QStringList{"a", "c"}));
        QCOMPARE(t.changes, 0);
        QVERIFY(QFile::remove(t.fx.in("a")));
        QTRY_COMPARE(t.names(), (QStringList{"c"}));
        QCOMPARE(t.changes, 1);

        // The tray's own operation reloads at once; the watcher's later event reports nothing more.
        t.shelf->remove(t.fx.inUrl("c"));
        // The tray's own removal is reported at once; the watcher's later event for it adds no
        // second report.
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
        // Taken after start, so the count includes the first watcher's descriptor.
        const int descriptors = openDescriptorCount();
        QVERIFY(QDir(t.fx.tray).removeRecursively());
        // The removed folder is recreated and its listing becomes empty.
        QTRY_VERIFY(QFileInfo(t.fx.tray).isDir());
        QTRY_VERIFY(t.names().isEmpty());
        QVERIFY(t.changes >= 1);
        QVERIFY(t.shelf->isWatching());
        // Same count as before: the new watcher's descriptor takes the place of the old one, which
        // is closed.
        QCOMPARE(openDescriptorCount(), descriptors); // the old watcher's descriptor is closed
        Q_UNUSED(firstFd);
        const int changes = t.changes;
        TrayFixture::write(t.fx.in("new"));
        QTRY_COMPARE(t.names(), QStringList{"new"});
        // The new watcher picks up later additions, which are not reported.
        QCOMPARE(t.changes, changes);
        // 0x0077 covers the group and other permission flags; none may be set on the recreated
        // folder.
        QCOMPARE(QFileInfo(t.fx.tray).permissions() & 0x0077, QFileDevice::Permissions());
    }

    void renamedTrayFolderComesBackAndIsWatched()
    {
        // A file manager's "Move to Trash" renames the folder.
        Tray t(true);
        TrayFixture::write(t.fx.in("a"));
        t.shelf->start();
        const int descriptors = openDescriptorCount();
        // Renaming the folder away is caught like deletion: the tray folder is recreated and one
        // change is reported.
        QVERIFY(QDir().rename(t.fx.tray, t.fx.root.filePath("moved")));
        QTRY_VERIFY(QFileInfo(t.fx.tray).isDir());
        QTRY_VERIFY(t.names().isEmpty());
        QCOMPARE(t.changes, 1);
        QCOMPARE(openDescriptorCount(), descriptors); // the moved folder's watcher is gone
        // The moved folder is the tray no more; the new one is watched.
        TrayFixture::write(t.fx.root.filePath("moved/b"));
        TrayFixture::write(t.fx.in("c"));
        // A write in the moved folder is ignored, since only the recreated folder is watched now.
        QTRY_COMPARE(t.names(), QStringList{"c"});
        // Drops land in it.
        TrayFixture::write(t.fx.out("d"), "d");
        QVERIFY(takeDrop(*t.shelf, {t.fx.outUrl("d")}, true));
        QCOMPARE(TrayFixture::read(t.fx.in("d")), QByteArray("d"));
        // A drop after the move lands in the new folder and the controller reports no refusal.
        QVERIFY(t.shelf->refusal().isEmpty());
    }

    void revokeReplacesTheWatcher()
    {
        Tray t;
        TrayFixture::write(t.fx.in("a"));
        t.shelf->start();
        FakeFolderWatcher* first = t.watchers.current();
        QVERIFY(first);
        // dirFD reports the descriptor of the current fake watcher.
        QCOMPARE(t.shelf->dirFD(), first->descriptor());
        QVERIFY(QDir(t.fx.tray).removeRecursively());
        // A Revoke event cancels the watcher, recreates the tray folder and opens a second
        // watcher.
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
        // The tray was already empty, so the replacement adds no change.
        QCOMPARE(t.changes, 1);
        // Waits until the factory's made list no longer holds the first watcher.
        QTRY_VERIFY(!isAlive(t, first));
    }

    void watcherThatCannotOpenLeavesNoWatcher()
    {
        Tray t;
        // When the watcher cannot open, start still runs but leaves nothing watching and dirFD at
        // -1.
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
        // A second stop, with nothing left to stop, must do no harm.
        t.shelf->stop();
    }

private:
    // True while the factory's made list still holds this watcher.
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
    // Made before the application, so XDG_DATA_HOME points into a temporary folder before anything
    // reads standard paths; initTestCase checks this.
    TemporaryDataHome home;
    QGuiApplication app(argc, argv);
    ShelfControllerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shelfcontroller.moc"
