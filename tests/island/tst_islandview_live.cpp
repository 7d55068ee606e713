// The island's content against real parts, under an X server of this test's own with a
// compositing manager: mpv playing through its MPRIS plugin on a private bus drives the collapsed
// bars and the now-playing card, whose play/pause button (clicked with a real pointer) pauses
// mpv; and a file dragged over XDND from a second X client onto the island lands in the tray
// while the client keeps its file.

#include "controllers/NowPlayingController.h"
#include "controllers/ShelfController.h"
#include "core/QtScheduler.h"
#include "island/AnimatedBars.h"
#include "island/CollapsedContent.h"
#include "island/IslandDropDelegate.h"
#include "island/IslandView.h"
#include "island/NowPlayingHero.h"
#include "paint/Fonts.h"
#include "platform/linux/MprisNames.h"
#include "platform/linux/MprisNotificationBridge.h"
#include "platform/linux/MprisScriptHost.h"
#include "support/DragSourceClient.h"
#include "support/IslandTestServices.h"
#include "support/PrivateDBus.h"
#include "support/PrivateXSession.h"
#include "support/SecondClient.h"
#include "support/TaggedWav.h"
#include "support/TrayFixture.h"
#include "support/WorkersIdle.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

const QString mprisPlugin = QStringLiteral("/usr/lib/mpv-mpris/mpris.so");

/// The island model on real time, over fakes except for now playing, which reaches the players
/// on `bus` when one is given.
struct LiveIsland : TestSettings {
    QtScheduler scheduler;
    IslandTestServices fakes;
    std::unique_ptr<MprisScriptHost> playerHost;
    std::unique_ptr<ScriptQueue> playerScripts;
    std::unique_ptr<MprisNotificationBridge> playerNotifications;
    std::unique_ptr<IslandModel> model;
    FakeScreenProvider screens;
    FakeAutomationBackend automation;
    std::unique_ptr<IslandView> view;

    explicit LiveIsland(std::optional<QDBusConnection> bus = std::nullopt)
    {
        IslandServices services = fakes.services();
        if (bus) {
            playerHost = std::make_unique<MprisScriptHost>(*bus, QString());
            playerScripts = std::make_unique<ScriptQueue>(*playerHost);
            playerNotifications = std::make_unique<MprisNotificationBridge>(*bus);
            services.scripts = playerScripts.get();
            services.playerNotifications = playerNotifications.get();
        }
        model = std::make_unique<IslandModel>(settings, scheduler, services);
        model->start();
        view = std::make_unique<IslandView>(ViewEnvironment{
            *model, settings, scheduler, fakes.pasteboard, fakes.workspace, fakes.revealer, screens,
            fakes.accessibilityTrust, automation, [] {}, QStringLiteral("Computer")});
        // The panel as the program places it: at the top centre of the screen.
        view->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        view->setAttribute(Qt::WA_TranslucentBackground);
        const QSize panel = model->metrics().panelSize.toSize();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        view->setGeometry((screen.width() - panel.width()) / 2, 0, panel.width(), panel.height());
    }
    ~LiveIsland()
    {
        view.reset();
        model->stop();
        model.reset();
    }

    /// A point of the panel in screen coordinates.
    QPoint onScreen(const QPointF& inPanel) const { return view->mapToGlobal(inPanel.toPoint()); }
    QPoint onScreen(const QWidget* child, const QPointF& point) const
    {
        return child->mapToGlobal(point.toPoint());
    }
};

/// What the screen shows in `rect` (screen coordinates), through the X server.
QImage screenshot(const QRect& rect)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height()).toImage();
}

int brightPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) > 200 ? 1 : 0;
    }
    return n;
}

/// What playerctl reads of mpv on the bus at `busAddress` ("status", or "metadata", "title").
QString playerctl(const QString& busAddress, const QStringList& query)
{
    QProcess playerctl;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    playerctl.setProcessEnvironment(environment);
    playerctl.start(QStringLiteral("playerctl"), QStringList{QStringLiteral("--player=mpv")} + query);
    playerctl.waitForFinished(5000);
    return QString::fromUtf8(playerctl.readAllStandardOutput()).trimmed();
}

QString playerctlStatus(const QString& busAddress) { return playerctl(busAddress, {QStringLiteral("status")}); }

bool xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(15000) && process.exitCode() == 0;
}

} // namespace

class IslandViewLiveTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(Fonts::registerInter()); }
    void mpvDrivesTheBarsAndTheCardWhosePlayButtonPausesIt();
    void fileDraggedFromAnotherClientLandsInTheTray_data();
    void fileDraggedFromAnotherClientLandsInTheTray();
    void dropTheTrayCannotStoreIsRefusedToTheSource_data();
    void dropTheTrayCannotStoreIsRefusedToTheSource();
};

void IslandViewLiveTest::mpvDrivesTheBarsAndTheCardWhosePlayButtonPausesIt()
{
    const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
    if (mpv.isEmpty() || !QFile::exists(mprisPlugin) || QStandardPaths::findExecutable("playerctl").isEmpty())
        QSKIP("mpv, its MPRIS plugin and playerctl (packages mpv, mpv-mpris, playerctl) are needed");
    PrivateDBus bus;
    QVERIFY(!bus.start().isEmpty());
    QTemporaryDir dir;
    QFile song(dir.filePath(QStringLiteral("song.wav")));
    QVERIFY(song.open(QIODevice::WriteOnly));
    song.write(TaggedWav::make(120, "Lighthouse Keeper", "Tidal Orchestra"));
    song.close();

    QProcess player;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    environment.insert(QStringLiteral("HOME"), dir.path());
    player.setProcessEnvironment(environment);
    player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    player.start(mpv, {"--no-config", "--script=" + mprisPlugin, "--ao=null", "--vo=null", "--no-terminal",
                       "--keep-open=yes", song.fileName()});
    QVERIFY(player.waitForStarted());
    auto stopPlayer = qScopeGuard([&player] {
        player.terminate();
        if (!player.waitForFinished(5000))
            player.kill();
    });
    QTRY_COMPARE_WITH_TIMEOUT(playerctlStatus(bus.address()), QStringLiteral("Playing"), 15000);
    // mpv names the file until it has read the tags; the island starts on the settled player.
    QTRY_COMPARE_WITH_TIMEOUT(playerctl(bus.address(), {"metadata", "title"}), QStringLiteral("Lighthouse Keeper"),
                              15000);

    BusConnection connection(bus.address());
    QVERIFY(connection.connection.isConnected());
    LiveIsland island(connection.connection);
    island.view->show();
    QVERIFY(QTest::qWaitForWindowExposed(island.view.get(), LoadedMachine::waitMs));
    NowPlayingController& nowPlaying = island.model->nowPlaying();
    QTRY_COMPARE_WITH_TIMEOUT(nowPlaying.snapshot().title.value_or(QString()), QStringLiteral("Lighthouse Keeper"),
                              15000);
    QVERIFY(nowPlaying.snapshot().isPlaying);

    // Collapsed: the row with the bars, moving on screen.
    CollapsedContent* row = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((row = qobject_cast<CollapsedContent*>(island.view->content())) != nullptr,
                             LoadedMachine::waitMs);
    QTRY_VERIFY_WITH_TIMEOUT(row->bars().isAnimating(), LoadedMachine::waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(row->rowOpacity(), 1.0, LoadedMachine::waitMs);
    const QRect bars = QRect(island.onScreen(row, row->bars().rect().topLeft()), row->bars().rect().size().toSize())
                           .adjusted(-1, -1, 1, 1);
    const QImage first = screenshot(bars);
    QVERIFY2(brightPixels(first) > 10, "no bars on screen");
    QTRY_VERIFY_WITH_TIMEOUT(screenshot(bars) != first, LoadedMachine::waitMs);

    // Hovered: the island opens on the card, which shows mpv's title.
    const QPoint top = island.onScreen(island.view->islandRect().center());
    QVERIFY(xdotool({"mousemove", QString::number(top.x()), QString::number(top.y())}));
    NowPlayingHero* card = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((card = island.view->findChild<NowPlayingHero*>()) != nullptr && card->isVisible(),
                             LoadedMachine::waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(island.model->state(), IslandState::expanded, LoadedMachine::waitMs);
    // The island springs open and its content fades in: then the title and the play button show.
    const NowPlayingHero::Layout& layout = card->currentLayout();
    const auto shown = [&](const QRectF& rect) {
        return screenshot(QRect(island.onScreen(card, rect.topLeft()), rect.size().toSize()));
    };
    QTRY_VERIFY2_WITH_TIMEOUT(layout.hasTrack && brightPixels(shown(layout.title)) > 40
                                  && brightPixels(shown(layout.play)) > 200,
                              "no title and play button on screen", LoadedMachine::waitMs);

    // A real click on play/pause pauses mpv.
    const QPoint play = island.onScreen(card, layout.play.center());
    QVERIFY(xdotool({"mousemove", QString::number(play.x()), QString::number(play.y()), "click", "1"}));
    QTRY_COMPARE_WITH_TIMEOUT(playerctlStatus(bus.address()), QStringLiteral("Paused"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!nowPlaying.snapshot().isPlaying, 10000);
}

void IslandViewLiveTest::fileDraggedFromAnotherClientLandsInTheTray_data()
{
    QTest::addColumn<double>("dropX");
    QTest::addColumn<bool>("moved");
    // In the expanded island: its left half copies, its right half moves.
    QTest::newRow("copy half") << 120.0 << false;
    QTest::newRow("move half") << 360.0 << true;
}

namespace {

/// Drags the file of `source`, another X client, over the collapsed island, then across the opened
/// island to `dropX` in it, and drops it there. What the client's drag ended as ("done <action>").
///
/// The source must outlive the island's handling of the drop, as a real one does: it reports once
/// its drag has returned, which may be before its drop message has left for the X server.
QByteArray dragFromAnotherClient(LiveIsland& island, SecondClient& source, double dropX)
{
    if (!source.waitUntilReady())
        return "source not ready";

    const QPoint entry = island.onScreen(island.view->islandRect().center());
    const QRectF expanded(QPointF((island.model->metrics().panelSize.width() - 480) / 2, 0), QSizeF(480, 172));
    const QPoint target = island.onScreen(QPointF(expanded.left() + dropX, 110));
    auto at = [](const QPoint& p) { return QStringList{QString::number(p.x()), QString::number(p.y())}; };
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint press(200, int(screen.height() * (DragSourceClient::top + DragSourceClient::height / 2)));
    // The pointer runs on its own: this process must answer the drag meanwhile.
    QProcess pointer;
    pointer.start(QStringLiteral("xdotool"),
                  QStringList{"mousemove"} + at(press) + QStringList{"sleep", "0.2", "mousedown", "1", "sleep", "0.2", "mousemove"}
                      + at(press + QPoint(30, -10)) + QStringList{"sleep", "0.3", "mousemove"}
                      + at(entry) + QStringList{"sleep", "0.8", "mousemove"} + at(target)
                      + QStringList{"sleep", "0.5", "mousemove"} + at(target + QPoint(2, 2))
                      + QStringList{"sleep", "0.5", "mouseup", "1"});
    if (!QTest::qWaitFor([&] { return pointer.state() == QProcess::NotRunning; }, 15000) || pointer.exitCode() != 0)
        return "xdotool failed";
    if (!QTest::qWaitFor([&] { return source.canReadLine(); }, 10000))
        return "no answer from the source";
    return source.readLine();
}

QByteArray doneWith(Qt::DropAction action) { return QByteArray("done ") + QByteArray::number(int(action)); }

} // namespace

void IslandViewLiveTest::fileDraggedFromAnotherClientLandsInTheTray()
{
    QFETCH(double, dropX);
    QFETCH(bool, moved);
    LiveIsland island;
    island.view->show();
    QVERIFY(QTest::qWaitForWindowExposed(island.view.get(), LoadedMachine::waitMs));
    TrayFixture files;
    const QString path = files.outside + QStringLiteral("/dragged note.txt");
    TrayFixture::write(path, "from elsewhere");

    // Finished towards the source as a copy, whichever half took it.
    SecondClient source(dragSourceArguments(path));
    QCOMPARE(dragFromAnotherClient(island, source, dropX), doneWith(Qt::CopyAction));
    ShelfController& shelf = island.model->shelf();
    QTRY_COMPARE_WITH_TIMEOUT(QDir(shelf.trayPath()).entryList(QDir::Files), QStringList{"dragged note.txt"},
                              LoadedMachine::waitMs);
    QVERIFY(!shelf.dropActive());
    QCOMPARE(QFileInfo::exists(path), !moved);
}

void IslandViewLiveTest::dropTheTrayCannotStoreIsRefusedToTheSource_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("refusal");
    // "Move to Trash" in a file manager renames the folder: it is made again and takes the drop.
    QTest::newRow("moved to the Trash") << "moved" << "";
    QTest::newRow("replaced by a file") << "file" << "Can't store: the tray folder is gone";
    QTest::newRow("read-only") << "read-only" << "Can't store: the tray folder is read-only";
    QTest::newRow("full") << "full" << "Can't store: the disk is full";
}

void IslandViewLiveTest::dropTheTrayCannotStoreIsRefusedToTheSource()
{
    QFETCH(QString, condition);
    QFETCH(QString, refusal);
    LiveIsland island;
    ShelfController& shelf = island.model->shelf();
    const QString tray = shelf.trayPath();
    std::optional<SmallTmpfs> mount;
    if (condition == "read-only")
        mount.emplace(tray, "size=256k", MS_RDONLY);
    else if (condition == "full")
        mount.emplace(tray, "size=64k");
    if (mount && !mount->isMounted())
        QSKIP("mounting a small tmpfs needs root");
    if (condition == "full") // hidden, so never listed
        TrayFixture::write(tray + "/.filler", QByteArray(64 * 1024, 'f'));
    TrayFixture files;
    if (condition == "moved" || condition == "file") {
        QVERIFY(QDir().mkpath(files.root.filePath("Trash/files")));
        QVERIFY(QDir().rename(tray, files.root.filePath("Trash/files/FileTray")));
    }
    if (condition == "file")
        TrayFixture::write(tray, "not a folder");
    island.view->show();
    QVERIFY(QTest::qWaitForWindowExposed(island.view.get(), LoadedMachine::waitMs));
    const QString path = files.out(QStringLiteral("dragged note.txt"));
    TrayFixture::write(path, QByteArray(8 * 1024, 'n'));

    // The move half: a refused move must leave the source where it is.
    SecondClient source(dragSourceArguments(path));
    const QByteArray done = dragFromAnotherClient(island, source, 360);
    QCOMPARE(done, doneWith(refusal.isEmpty() ? Qt::CopyAction : Qt::IgnoreAction));
    QCOMPARE(shelf.refusal(), refusal);
    if (refusal.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(QDir(tray).entryList(QDir::Files), QStringList{"dragged note.txt"},
                                  LoadedMachine::waitMs);
        QVERIFY(!QFileInfo::exists(path));
        return;
    }
    QVERIFY(waitUntilWorkersIdle());
    QCOMPARE(TrayFixture::read(path).size(), 8 * 1024);
    QVERIFY(!shelf.isStoring());
    if (QFileInfo(tray).isDir())
        QCOMPARE(QDir(tray).entryList(QDir::Files), QStringList());
}

int main(int argc, char** argv)
{
    if (isDragSourceClient(argc, argv))
        return runDragSourceClient(argc, argv);
    return runOnPrivateXSession<IslandViewLiveTest>(argc, argv,
                                                    {.compositor = true, .programs = {QStringLiteral("xdotool")}});
}

#include "tst_islandview_live.moc"
