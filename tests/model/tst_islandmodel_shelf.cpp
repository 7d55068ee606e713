/*
 * Checks how the island model wires its file tray. Tray settings reach the ShelfController when
 * the model is built and again on each change. Lowering the item limit evicts surplus files to the
 * Trash without a sweep, while a drop or clearAll publishes one. start() and stop() begin and end
 * the tray's folder watcher, and an active drop sets the expanded height. Each test builds its own
 * IslandModelFixture, and main creates a TemporaryDataHome before the application object.
 */
#include "controllers/ShelfController.h"
#include "support/IslandTestServices.h"
#include "support/TemporaryDataHome.h"
#include "support/TrayFixture.h"
#include "support/TrayServices.h"

#include <QtTest>

namespace {

// Joins a name onto the tray folder the shelf reports, so trayFile(fx, "a") gives "<trayPath>/a".
// A file written here before start() is seen by the first scan.
QString trayFile(const IslandModelFixture& fx, const QString& name)
{
    return fx.model.shelf().trayPath() + QLatin1Char('/') + name;
}

// Counts only sweep reactions of the colour checked here and ignores every other reaction in the
// log, so a test can assert an exact number of sweeps.
int sweeps(const QList<AuraReaction>& reactions)
{
    return static_cast<int>(std::count_if(reactions.begin(), reactions.end(), [](const AuraReaction& reaction) {
        return reaction.kind().isSweep() && reaction.kind().color() == QColor("#0A84FF");
    }));
}

/// Records every outline reaction the model publishes.
struct ReactionLog {
    QList<AuraReaction> reactions;
    Subscription subscription;
    // Appends only when the optional holds a reaction. The Subscription field keeps the
    // subscription alive for as long as the log lives. The tests build the log after start(), so
    // the counts cover only what follows.
    explicit ReactionLog(IslandModel& model)
        : subscription(model.reaction.subscribeLater([this](const std::optional<AuraReaction>& reaction) {
              if (reaction)
                  reactions << *reaction;
          }))
    {
    }
};

} // namespace

class IslandShelfWiringTest : public QObject {
    Q_OBJECT
private slots:
    // Values are mirrored right after construction, before start(). An item limit of 0 or -5 is
    // held at 1, while 40 passes through unchanged. The tray folder exists and holds no items at
    // this point.
    void traySettingsArePushedAtOnceAndOnEveryChange()
    {
        IslandModelFixture fx;
        ShelfController& shelf = fx.model.shelf();
        QCOMPARE(shelf.enabled, fx.settings.fileTrayEnabled());
        QCOMPARE(shelf.maxItems, fx.settings.fileTrayMaxItems());
        QCOMPARE(shelf.removeAfterDrop(), fx.settings.fileTrayRemoveAfterDrop());
        fx.settings.fileTrayEnabled = false;
        QVERIFY(!shelf.enabled);
        fx.settings.fileTrayRemoveAfterDrop = true;
        QVERIFY(shelf.removeAfterDrop());
        fx.settings.fileTrayMaxItems = 0;
        QCOMPARE(shelf.maxItems, 1);
        fx.settings.fileTrayMaxItems = -5;
        QCOMPARE(shelf.maxItems, 1);
        fx.settings.fileTrayMaxItems = 40;
        QCOMPARE(shelf.maxItems, 40);
        QVERIFY(QFileInfo(shelf.trayPath()).isDir());
        QVERIFY(shelf.items->isEmpty());
    }

    // Four files with a limit of 3 all stay at launch. Dropping the limit to 2 trims the items to
    // 2 at once, but the trash moves finish later, hence the QTRY_VERIFY on isEvicting before the
    // Trash is counted.
    void lowerLimitEvictsToTheTrashWithoutASweep()
    {
        IslandModelFixture fx;
        for (const char* name : {"a", "b", "c", "d"})
            TrayFixture::write(trayFile(fx, name), name);
        fx.settings.fileTrayMaxItems = 3;
        fx.model.start();
        // Over the limit at launch: kept until the next change of a tray setting or stored drop.
        QCOMPARE(fx.model.shelf().items->size(), 4);
        ReactionLog log(fx.model);
        fx.settings.fileTrayMaxItems = 2;
        QCOMPARE(fx.model.shelf().items->size(), 2);
        // The files reach the Trash on the tray's worker.
        QTRY_VERIFY(!fx.model.shelf().isEvicting());
        // Reads the Trash under the data home: 4 files written minus a limit of 2 leaves 2
        // trashed.
        QCOMPARE(QDir(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files").entryList(QDir::Files).size(), 2);
        QCOMPARE(fx.model.shelf().items->size(), 2);
        QCOMPARE(sweeps(log.reactions), 0);
        fx.model.stop();
    }

    // Each tray change adds exactly one sweep: the drop brings the count to 1 and clearAll brings
    // it to 2.
    void trayChangesSweepTheOutline()
    {
        IslandModelFixture fx;
        fx.model.start();
        ReactionLog log(fx.model);
        TrayFixture::write(fx.fakes.trayRoot.filePath("dropped.txt"), "x");
        // The file is written under the fakes' tray root and then dropped by its file URL. The
        // test requires takeDrop to report success.
        QVERIFY(takeDrop(fx.model.shelf(), {QUrl::fromLocalFile(fx.fakes.trayRoot.filePath("dropped.txt"))}, false));
        QCOMPARE(sweeps(log.reactions), 1);
        fx.model.shelf().clearAll();
        QCOMPARE(sweeps(log.reactions), 2);
        fx.model.stop();
    }

    // The fake watcher handed out at start() is cancelled by stop(), and files already in the tray
    // stay on disk.
    void startWatchesTheTrayAndStopEndsIt()
    {
        IslandModelFixture fx;
        QVERIFY(!fx.model.shelf().isWatching());
        TrayFixture::write(trayFile(fx, "kept.txt"));
        fx.model.start();
        QVERIFY(fx.model.shelf().isWatching());
        QCOMPARE(fx.model.shelf().items->size(), 1);
        // The pointer is taken before stop() so that its cancellation can still be checked
        // afterwards.
        FakeFolderWatcher* watcher = fx.fakes.trayWatchers.current();
        QVERIFY(watcher);
        fx.model.stop();
        QVERIFY(watcher->isCancelled());
        QVERIFY(!fx.model.shelf().isWatching());
        // Stopping keeps the files: emptying at quit is the application's choice.
        QVERIFY(QFileInfo::exists(trayFile(fx, "kept.txt")));
    }

    // With the island expanded and a drop active, the height is 172. Once the drop ends, the
    // height differs from 172 unless the expanded content height is itself 172.
    void fileDraggedOverTheIslandSizesTheExpandedIsland()
    {
        IslandModelFixture fx;
        fx.model.setState(IslandState::expanded);
        fx.model.shelf().dropActive = true;
        QCOMPARE(fx.model.currentSize().height(), 172.0);
        fx.model.shelf().dropActive = false;
        QVERIFY(fx.model.currentSize().height() != 172.0 || fx.model.expandedContentHeight() == 172.0);
    }
};

int main(int argc, char** argv)
{
    // Built before the QGuiApplication and kept for the whole qExec run, so every test in this run
    // uses the same data home.
    TemporaryDataHome home;
    QGuiApplication app(argc, argv);
    IslandShelfWiringTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_islandmodel_shelf.moc"
