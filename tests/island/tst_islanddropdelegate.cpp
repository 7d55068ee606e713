// Files dragged onto the island: synthetic drag events through the drop delegate, with the real
// file tray in a temporary folder.

#include "controllers/ShelfController.h"
#include "island/IslandDropDelegate.h"
#include "support/IslandTestServices.h"
#include "support/TrayFixture.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QtTest>

namespace {

/// The collapsed island's target rectangle in the 880 × 720 panel.
const QRectF collapsedIsland(300, 0, 280, 34);
const QRectF expandedIsland(200, 0, 480, 172);

struct Drop : IslandModelFixture {
    ViewEnvironment environment = views();
    Published<std::optional<IslandFacet>> facet{std::nullopt};
    IslandDropDelegate delegate{environment, facet};
    ShelfController& shelf = model.shelf();
    TrayFixture files;
    int trayChanges = 0;

    Drop()
    {
        shelf.onChange = [this] { ++trayChanges; };
    }

    QString outsideFile(const QString& name)
    {
        const QString path = files.outside + QLatin1Char('/') + name;
        TrayFixture::write(path, name.toUtf8());
        return path;
    }
    static std::unique_ptr<QMimeData> urls(const QList<QUrl>& list)
    {
        auto mime = std::make_unique<QMimeData>();
        mime->setUrls(list);
        return mime;
    }
    bool enter(const QMimeData* mime, QPointF at, const QRectF& island = collapsedIsland,
               Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
    {
        QDragEnterEvent event(at.toPoint(), actions, mime, Qt::LeftButton, {});
        event.ignore();
        delegate.enter(&event, island);
        return event.isAccepted();
    }
    /// The drop action the cursor shows, or none where the drag is refused.
    std::optional<Qt::DropAction> move(const QMimeData* mime, QPointF at, const QRectF& island = expandedIsland,
                                       Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
    {
        QDragMoveEvent event(at.toPoint(), actions, mime, Qt::LeftButton, {});
        event.ignore();
        delegate.move(&event, island);
        return event.isAccepted() ? std::optional(event.dropAction()) : std::nullopt;
    }
    std::optional<Qt::DropAction> drop(const QMimeData* mime, QPointF at, const QRectF& island = expandedIsland)
    {
        QDropEvent event(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, {});
        event.ignore();
        delegate.drop(&event, island);
        return event.isAccepted() ? std::optional(event.dropAction()) : std::nullopt;
    }
    /// Lets the drop reach the tray and waits until the tray has taken it in (on its worker).
    bool settle()
    {
        QCoreApplication::processEvents();
        return QTest::qWaitFor([this] { return !shelf.isStoring(); }, 10000);
    }
    QStringList trayNames() const { return QDir(shelf.trayPath()).entryList(QDir::Files | QDir::NoDotAndDotDot); }
    bool dragStateClear() const { return !delegate.dropTargeted() && !shelf.dropActive() && !delegate.hoveredZone(); }
};

} // namespace

class IslandDropDelegateTest : public QObject {
    Q_OBJECT
private slots:
    void zoneIsHalfOfTheExpandedWidth_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<DropZone>("zone");
        QTest::newRow("239.9") << 239.9 << DropZone::copy;
        QTest::newRow("240") << 240.0 << DropZone::move;
        QTest::newRow("0") << 0.0 << DropZone::copy;
        QTest::newRow("479") << 479.0 << DropZone::move;
    }
    void zoneIsHalfOfTheExpandedWidth()
    {
        QFETCH(double, x);
        QFETCH(DropZone, zone);
        QCOMPARE(IslandDropDelegate::zoneFor(x, 480), zone);
    }

    void onlyLocalFilesReachTheTray_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("local");
        QTest::newRow("file") << QUrl(QStringLiteral("file:///home/sam/a.txt")) << true;
        QTest::newRow("localhost") << QUrl(QStringLiteral("file://localhost/home/sam/a.txt")) << true;
        QTest::newRow("another host") << QUrl(QStringLiteral("file://otherhost/home/sam/a.txt")) << false;
        QTest::newRow("http") << QUrl(QStringLiteral("http://example.com/a.txt")) << false;
        QTest::newRow("smb") << QUrl(QStringLiteral("smb://server/share/a.txt")) << false;
        QTest::newRow("relative") << QUrl(QStringLiteral("a.txt")) << false;
    }
    void onlyLocalFilesReachTheTray()
    {
        QFETCH(QUrl, url);
        QFETCH(bool, local);
        QCOMPARE(IslandDropDelegate::isLocalFileUrl(url), local);
    }

    void dragWithoutFilesIsRefused()
    {
        Drop f;
        QMimeData text;
        text.setText(QStringLiteral("/home/sam/a.txt"));
        QVERIFY(!f.enter(&text, {400, 10}));
        const auto remote = Drop::urls({QUrl(QStringLiteral("http://example.com/a.txt")),
                                        QUrl(QStringLiteral("file://otherhost/tmp/a.txt"))});
        QVERIFY(!f.enter(remote.get(), {400, 10}));
        QCOMPARE(f.move(remote.get(), {400, 10}), std::nullopt);
        QCOMPARE(f.drop(remote.get(), {400, 10}), std::nullopt);
        QCoreApplication::processEvents();
        QCOMPARE(f.model.state(), IslandState::idle);
        QVERIFY(!f.facet());
        QVERIFY(f.dragStateClear());
        QCOMPARE(f.trayChanges, 0);
    }

    void dragStartedInThisProgramIsRefused()
    {
        Drop f;
        const QString source = f.outsideFile("ours.txt");
        const auto mime = Drop::urls({QUrl::fromLocalFile(source)});
        // A real drag of ours in progress (as from the tray's own list), looked at from inside it.
        QObject dragSource;
        auto* drag = new QDrag(&dragSource);
        drag->setMimeData(Drop::urls({QUrl::fromLocalFile(source)}).release());
        bool entered = true;
        std::optional<Qt::DropAction> dropped;
        QTimer::singleShot(0, &dragSource, [&] {
            entered = f.enter(mime.get(), {400, 10});
            dropped = f.drop(mime.get(), {600, 60});
            QDrag::cancel();
        });
        drag->exec(Qt::CopyAction | Qt::MoveAction);
        QVERIFY(!entered);
        QCOMPARE(dropped, std::nullopt);
        QCoreApplication::processEvents();
        QCOMPARE(f.model.state(), IslandState::idle);
        QVERIFY(f.dragStateClear());
        QCOMPARE(f.trayChanges, 0);
        QVERIFY(QFileInfo::exists(source));
    }

    void enteringTheIslandExpandsItOnTheFilesFacet()
    {
        Drop f;
        f.model.state = IslandState::peek;
        const auto mime = Drop::urls({QUrl::fromLocalFile(f.outsideFile("a.txt"))});
        QList<bool> targeted;
        auto watch = f.delegate.dropTargeted.subscribeLater([&](bool on) { targeted << on; });
        // 150 into a 200-wide island, right of its centre, still counts as copy: the rule looks at
        // the expanded width.
        QVERIFY(f.enter(mime.get(), {collapsedIsland.left() + 150, 10}, QRectF(340, 0, 200, 32)));
        QCOMPARE(targeted, QList<bool>{true});
        QVERIFY(f.shelf.dropActive());
        QCOMPARE(f.model.state(), IslandState::expanded);
        QCOMPARE(f.model.currentSize(), QSizeF(480, 172));
        QCOMPARE(f.facet(), std::optional(IslandFacet::files));
        QCOMPARE(f.delegate.hoveredZone(), std::optional(DropZone::copy));
    }

    void movingAcrossTheMiddleFlipsTheZone()
    {
        Drop f;
        const auto mime = Drop::urls({QUrl::fromLocalFile(f.outsideFile("a.txt"))});
        QVERIFY(f.enter(mime.get(), {250, 10}, expandedIsland));
        int writes = 0;
        auto watch = f.delegate.hoveredZone.subscribeLater([&](const std::optional<DropZone>&) { ++writes; });
        QCOMPARE(f.move(mime.get(), {260, 40}), std::optional(Qt::CopyAction));
        QCOMPARE(writes, 0); // same half: nothing written
        // The source is shown a copy on the move half too: the tray moves the file itself.
        QCOMPARE(f.move(mime.get(), {440, 40}), std::optional(Qt::CopyAction));
        QCOMPARE(f.delegate.hoveredZone(), std::optional(DropZone::move));
        QCOMPARE(f.move(mime.get(), {300, 40}), std::optional(Qt::CopyAction));
        QCOMPARE(writes, 2);
    }

    void leavingKeepsTheIslandOpenOnItsFiles()
    {
        Drop f;
        const auto mime = Drop::urls({QUrl::fromLocalFile(f.outsideFile("a.txt"))});
        QVERIFY(f.enter(mime.get(), {400, 10}));
        f.delegate.leave();
        QVERIFY(f.dragStateClear());
        QCOMPARE(f.model.state(), IslandState::expanded);
        QCOMPARE(f.facet(), std::optional(IslandFacet::files));
    }

    void pointerOffTheIslandIsNoTarget()
    {
        Drop f;
        const auto mime = Drop::urls({QUrl::fromLocalFile(f.outsideFile("a.txt"))});
        // Taken for the panel but not yet over the island.
        QVERIFY(f.enter(mime.get(), {100, 300}, collapsedIsland));
        QVERIFY(f.dragStateClear());
        QCOMPARE(f.model.state(), IslandState::idle);
        QVERIFY(f.move(mime.get(), {400, 20}).has_value());
        QVERIFY(f.delegate.dropTargeted());
        // Off the island again: the drag state ends there, and a drop there does nothing.
        QCOMPARE(f.move(mime.get(), {100, 300}), std::nullopt);
        QVERIFY(f.dragStateClear());
        QCOMPARE(f.drop(mime.get(), {100, 300}), std::nullopt);
        QCoreApplication::processEvents();
        QCOMPARE(f.trayChanges, 0);
        QVERIFY(f.trayNames().isEmpty());
    }

    void filesOnTheMoveHalfAreMovedAsOneDropAfterIt()
    {
        Drop f;
        // The tray holds two: a drop of three takes the first two in its order, and the third
        // stays where it is (no fresh entry is moved in only to be thrown out).
        f.settings.fileTrayMaxItems = 2;
        const QStringList sources{f.outsideFile("one.txt"), f.outsideFile("two.txt"), f.outsideFile("three.txt")};
        QList<QUrl> list;
        for (const QString& path : sources)
            list << QUrl::fromLocalFile(path);
        list.insert(1, QUrl(QStringLiteral("https://example.com/not-a-file.txt")));
        const auto mime = Drop::urls(list);
        QVERIFY(f.enter(mime.get(), {400, 10}));
        QVERIFY(f.move(mime.get(), {600, 60}).has_value());
        // Shown as a move, finished towards the source as a copy: the tray moves the files itself.
        QCOMPARE(f.drop(mime.get(), {600, 60}), std::optional(Qt::CopyAction));
        QVERIFY(f.dragStateClear());
        // Nothing reaches the tray until the drop has returned.
        QCOMPARE(f.trayChanges, 0);
        QVERIFY(f.trayNames().isEmpty());
        QVERIFY(f.settle());
        QCOMPARE(f.trayChanges, 1); // one drop, one change
        QCOMPARE(f.trayNames(), (QStringList{"one.txt", "two.txt"}));
        QVERIFY(!QFileInfo::exists(sources[0]) && !QFileInfo::exists(sources[1])); // moved
        QVERIFY(QFileInfo::exists(sources[2]));
        const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files/";
        for (const char* name : {"one.txt", "two.txt", "three.txt"})
            QVERIFY(!QFileInfo::exists(trash + name));
    }

    void dropOnTheCopyHalfCopies()
    {
        Drop f;
        const QString source = f.outsideFile("keep.txt");
        const auto mime = Drop::urls({QUrl::fromLocalFile(source)});
        QVERIFY(f.enter(mime.get(), {400, 10}));
        QCOMPARE(f.drop(mime.get(), {300, 60}), std::optional(Qt::CopyAction));
        QVERIFY(f.settle());
        QCOMPARE(f.trayNames(), QStringList{"keep.txt"});
        QVERIFY(QFileInfo::exists(source));
    }

    void dropWhoseDataComesBackEmptyDeliversTheFilesOfTheDrag()
    {
        // As an XDND source does that cannot match the drop to its drag.
        Drop f;
        const QString source = f.outsideFile("offered.txt");
        const auto mime = Drop::urls({QUrl::fromLocalFile(source)});
        QVERIFY(f.enter(mime.get(), {400, 10}));
        QMimeData empty;
        QCOMPARE(f.drop(&empty, {300, 60}), std::optional(Qt::CopyAction));
        QVERIFY(f.settle());
        QCOMPARE(f.trayNames(), QStringList{"offered.txt"});
        // A later drag that offers nothing at its drop delivers nothing of the earlier one.
        f.delegate.leave();
        QCOMPARE(f.drop(&empty, {300, 60}), std::nullopt);
    }

    void dropOfAFileThatIsGoneClearsTheStateAndStoresNothing()
    {
        Drop f;
        const QString source = f.outsideFile("brief.txt");
        const auto mime = Drop::urls({QUrl::fromLocalFile(source)});
        QVERIFY(f.enter(mime.get(), {400, 10}));
        QFile::remove(source);
        QCOMPARE(f.drop(mime.get(), {600, 60}), std::optional(Qt::CopyAction));
        QVERIFY(f.dragStateClear());
        QCoreApplication::processEvents();
        QCOMPARE(f.trayChanges, 0);
        QVERIFY(f.trayNames().isEmpty());
    }

    void withTheTrayOffADropIsTakenButTheFileStays()
    {
        Drop f;
        f.settings.fileTrayEnabled = false;
        const QString source = f.outsideFile("stays.txt");
        const auto mime = Drop::urls({QUrl::fromLocalFile(source)});
        QVERIFY(f.enter(mime.get(), {400, 10}));
        QCOMPARE(f.model.state(), IslandState::expanded);
        // On the move half: the source is told "copied", so it keeps its file.
        QCOMPARE(f.drop(mime.get(), {600, 60}), std::optional(Qt::CopyAction));
        QCoreApplication::processEvents();
        QVERIFY(f.trayNames().isEmpty());
        QVERIFY(QFileInfo::exists(source));
    }
};

QTEST_MAIN(IslandDropDelegateTest)
#include "tst_islanddropdelegate.moc"
