/*
 * Tests AppDelegate's launch, setting changes, termination and lost connection over fakes, then
 * SettingsWindowController's placement and window. Subclasses of the menu bar, panel controller,
 * screen observer and settings window append each call to one shared log, as do the status item
 * host and the panel window fakes, so a test can compare the order of steps. DelegateFixture owns
 * every fake and builds the delegate with factories that make these logging members. main runs
 * both test classes in one QApplication and combines their results.
 */
#include "app/AppDelegate.h"
#include "app/MenuBarController.h"
#include "app/ScreenObserver.h"
#include "app/SettingsWindowController.h"
#include "controllers/ClipboardController.h"
#include "controllers/NoteController.h"
#include "core/JsonFileUserDefaults.h"
#include "core/WorkerPool.h"
#include "controllers/ShelfController.h"
#include "island/PassthroughHostingView.h"
#include "platform/fake/FakeAutomationBackend.h"
#include "platform/fake/FakePanelWindow.h"
#include "platform/fake/FakeScreenProvider.h"
#include "platform/fake/FakeStatusItemHost.h"
#include "platform/fake/FakeWindowManagerHints.h"
#include "support/CapturedStandardError.h"
#include "support/FullDisk.h"
#include "support/IslandTestServices.h"

#include <QDir>
#include <QFile>
#include <QApplication>
#include <QScreen>
#include <QTest>

namespace {

using Log = QStringList;

struct LoggingMenuBar : MenuBarController {
    // Each change is logged before the real controller acts, so it precedes the status item line
    // that change causes.
    LoggingMenuBar(StatusItemHost& host, Log& calls) : MenuBarController(host, {}), log(calls) {}
    void setVisible(bool visible) override
    {
        log << QStringLiteral("menuBar.setVisible(%1)").arg(visible ? "true" : "false");
        MenuBarController::setVisible(visible);
    }
    Log& log;
};

struct LoggingPanelController : PanelController {
    using PanelController::PanelController;
    // The log is a pointer because the inherited constructors take none; the factory sets it
    // before the controller is handed over.
    void showPanel() override
    {
        *log << "panel.showPanel";
        PanelController::showPanel();
    }
    void repositionPanel() override
    {
        *log << "panel.repositionPanel";
        PanelController::repositionPanel();
    }
    Log* log = nullptr;
};

struct LoggingScreenObserver : ScreenObserver {
    LoggingScreenObserver(ScreenProvider& screens, Log& calls) : ScreenObserver(screens), log(calls) {}
    void start() override
    {
        log << "screenObserver.start";
        ScreenObserver::start();
    }
    void stop() override
    {
        log << "screenObserver.stop";
        ScreenObserver::stop();
    }
    Log& log;
};

struct LoggingSettingsWindow : SettingsWindowController {
    LoggingSettingsWindow(const ViewEnvironment& views, Log& calls) : SettingsWindowController(views), log(calls) {}
    void show() override
    {
        log << "settingsWindow.show";
        SettingsWindowController::show();
    }
    Log& log;
};

// Builds a screen with only its id and frame set.
ScreenInfo screen(const QString& id, QRectF frame)
{
    ScreenInfo info;
    info.id = id;
    info.frame = frame;
    return info;
}

/// A delegate over fakes whose members write what is done to them into one log.
struct DelegateFixture {
    Log log;
    MemoryUserDefaults defaults;
    FakeLoginItemService loginItems;
    FakeSystemLog systemLog;
    VirtualScheduler scheduler;
    FakeScreenProvider screens;
    FakeScreenLockMonitor screenLock;
    FakeAccessibilityTrust trust{true};
    FakeAutomationBackend automation;
    // The status item host writes its own lines, such as "statusItem.create" and
    // "statusItem.remove", into the same log.
    FakeStatusItemHost statusItems{[this](const QString& line) { log << line; }};
    IslandTestServices fakes;
    FakeWindowManagerHints windowManagerHints;
    int quitRequests = 0;
    /// What the delegate is handed to stop the workers with; none by default.
    std::function<bool()> stopWorkers;
    std::unique_ptr<AppDelegate> delegate;

    // Two screens side by side: AAAA, 1920 × 1080 at the origin, and BBBB, 1280 × 800 starting at
    // x 1920.
    DelegateFixture() { screens.setScreens({screen("AAAA", QRectF(0, 0, 1920, 1080)), screen("BBBB", QRectF(1920, 0, 1280, 800))}); }
    ~DelegateFixture()
    {
        // The body runs before the members are destroyed: the delegate goes first, then pending
        // worker tasks finish, and only then are the fakes they use destroyed.
        delegate.reset();
        WorkerPool::waitForAllDone();
    }

    AppDelegate& make()
    {
        AppEnvironment environment{defaults, loginItems, systemLog, scheduler, screens, screenLock, trust, automation,
                                   statusItems, [this] { return std::make_unique<FakePanelWindow>(); },
                                   [this] { ++quitRequests; }, fakes.services(), {}};
        environment.windowManagerHints = &windowManagerHints;
        // Copied when make runs, so a test sets stopWorkers before calling make.
        environment.stopWorkers = stopWorkers;
        AppDelegate::Factories factories;
        // The model factory logs its call and records only launch banners from the model's
        // activity in the log.
        factories.model = [this](SettingsModel& settings) {
            log << "model.init";
            IslandServices services = fakes.services();
            services.screenLock = &screenLock;
            auto model = std::make_unique<IslandModel>(settings, scheduler, services);
            activityLog = model->activity.subscribeLater([this](const std::optional<LiveActivity>& activity) {
                if (activity && activity->type() == LiveActivity::Case::launch)
                    log << "model.activity(launch)";
            });
            return model;
        };
        factories.panelController = [this](const ViewEnvironment& views) {
            auto controller = std::make_unique<LoggingPanelController>(
                views, screenLock,
                [this] {
                    // The panel window fake forwards only its orderFront line to the log.
                    return std::make_unique<FakePanelWindow>([this](const QString& line) {
                        if (line == "panel.orderFront")
                            log << line;
                    });
                },
                &PassthroughHostingView::create);
            controller->log = &log;
            return controller;
        };
        factories.menuBarController = [this] { return std::make_unique<LoggingMenuBar>(statusItems, log); };
        factories.settingsWindowController = [this](const ViewEnvironment& views) {
            return std::make_unique<LoggingSettingsWindow>(views, log);
        };
        factories.screenObserver = [this] { return std::make_unique<LoggingScreenObserver>(screens, log); };
        delegate = std::make_unique<AppDelegate>(environment, factories);
        return *delegate;
    }

    Subscription activityLog;
};

} // namespace

class TestAppDelegate : public QObject {
    Q_OBJECT

private slots:
    // Building the delegate alone logs nothing and creates no status item; the launch steps wait
    // for didFinishLaunching.
    void onlySettingsAndScreenObserverExistBeforeLaunch()
    {
        DelegateFixture f;
        f.make();
        QVERIFY(f.log.isEmpty());
        QCOMPARE(f.statusItems.createCount, 0);
    }

    void firstLaunchRunsTheStepsInOrderAndWelcomes()
    {
        DelegateFixture f;
        f.trust.setTrusted(false);
        AppDelegate& delegate = f.make();
        // Set to true first, so the check below proves didFinishLaunching turns it off.
        QApplication::setQuitOnLastWindowClosed(true);
        delegate.didFinishLaunching();
        // An accessory: closing the settings window, the only ordinary one, never quits.
        QVERIFY(!QApplication::quitOnLastWindowClosed());

        const Log expected{
            "model.init",                // the open-settings callback is handed to the model
            "menuBar.setVisible(true)", "statusItem.create",
            "panel.showPanel", "panel.orderFront",
            "screenObserver.start",
            "settingsWindow.show",
        };
        QCOMPARE(f.log, expected);
        // The launch banner, asked for with no delay, shows on the next turn of the loop.
        f.scheduler.runDue();
        QCOMPARE(f.log.last(), QStringLiteral("model.activity(launch)"));
        QVERIFY(delegate.model().onOpenSettings);
        QVERIFY(delegate.menuBarController().onOpenSettings);
        QVERIFY(f.defaults.boolForKey("hasOnboarded"));
        QCOMPARE(f.trust.requests(), 1);
        // QTRY waits because the automation calls arrive from a worker; two are expected, the
        // first with a bundle id and true.
        QTRY_COMPARE(f.automation.calls().size(), 2);
        QCOMPARE(f.automation.calls().at(0), qMakePair(QStringLiteral("com.apple.Music"), true));
        // The launch window is open: a banner reported while the model starts is dropped.
        delegate.model().showActivity(LiveActivity::charging(80));
        QVERIFY(delegate.model().activity()->type() == LiveActivity::Case::launch);
    }

    void trustedProcessIsNotPrompted()
    {
        DelegateFixture f;
        f.make().didFinishLaunching();
        QVERIFY(f.log.contains("settingsWindow.show"));
        QCOMPARE(f.trust.requests(), 0);
        QTRY_COMPARE(f.automation.calls().size(), 2);
    }

    void laterLaunchesSkipTheWelcome_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("welcomed");
        // A missing or false flag gives a first launch; a stored true, or 1 stored as a number,
        // counts as onboarded.
        QTest::newRow("absent") << QVariant() << true;
        QTest::newRow("false") << QVariant(false) << true;
        QTest::newRow("true") << QVariant(true) << false;
        QTest::newRow("one as a number") << QVariant(qint64(1)) << false;
    }
    void laterLaunchesSkipTheWelcome()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, welcomed);
        DelegateFixture f;
        f.trust.setTrusted(false);
        if (stored.isValid())
            f.defaults.preset("hasOnboarded", stored);
        f.make().didFinishLaunching();
        QCOMPARE(f.log.contains("settingsWindow.show"), welcomed);
        QCOMPARE(f.trust.requests(), welcomed ? 1 : 0);
        // Workers finish before the check, so an automation call that comes late would still be
        // seen.
        WorkerPool::waitForAllDone();
        QCOMPARE(f.automation.calls().isEmpty(), !welcomed);
        // In every row the flag is true once launching is done.
        QVERIFY(f.defaults.boolForKey("hasOnboarded"));
    }

    void menuBarIconFollowsLaterChangesOnly()
    {
        DelegateFixture f;
        f.defaults.setBool("hasOnboarded", true);
        f.defaults.setBool("showMenuBarIcon", false);
        AppDelegate& delegate = f.make();
        delegate.didFinishLaunching();
        QCOMPARE(f.statusItems.liveItems(), 0);
        // The icon was off at launch, so no item exists and the log starts empty for the changes
        // below.
        f.log.clear();

        delegate.settings().showMenuBarIcon = false; // the same value: nothing
        delegate.settings().showMenuBarIcon = true;
        delegate.settings().showMenuBarIcon = true;
        QCOMPARE(f.statusItems.liveItems(), 1);
        delegate.settings().showMenuBarIcon = false;
        delegate.settings().showMenuBarIcon = true;
        // Only real changes reach the menu bar: the two repeated assignments log nothing.
        QCOMPARE(f.log, Log({"menuBar.setVisible(true)", "statusItem.create", "menuBar.setVisible(false)",
                             "statusItem.remove", "menuBar.setVisible(true)", "statusItem.create"}));
    }

    void displayTargetChangeMovesThePanelOnce()
    {
        DelegateFixture f;
        f.defaults.setBool("hasOnboarded", true);
        AppDelegate& delegate = f.make();
        delegate.didFinishLaunching();
        f.log.clear();

        delegate.settings().displayTarget = "BBBB";
        QCOMPARE(f.log.count("panel.repositionPanel"), 1);
        auto* panel = static_cast<FakePanelWindow*>(delegate.panelController().panel());
        // BBBB's centre is at 1920 + 640 = 2560; a panel 880 wide centred on it starts at 2560 −
        // 440, at the top, 720 high.
        QCOMPARE(panel->frame(), QRect(1920 + 640 - 440, 0, 880, 720));
        delegate.settings().displayTarget = "BBBB";
        QCOMPARE(f.log.count("panel.repositionPanel"), 1);

        // A screen change repositions the panel even though the target is the same.
        f.screens.emitChange();
        QCOMPARE(f.log.count("panel.repositionPanel"), 2);
    }

    void openSettingsActionOpensOneWindow()
    {
        DelegateFixture f;
        f.defaults.setBool("hasOnboarded", true);
        AppDelegate& delegate = f.make();
        delegate.didFinishLaunching();
        QVERIFY(f.statusItems.trigger(QString::fromUtf8("Settings\u2026")));
        delegate.model().onOpenSettings();
        // The menu item and the model's callback each call show, yet window returns one widget.
        QCOMPARE(f.log.count("settingsWindow.show"), 2);
        QWidget* window = delegate.settingsWindowController().window();
        QVERIFY(window);
        // The window has one size: the window manager is offered only moving, minimising and closing.
        QCOMPARE(f.windowManagerHints.fixedWindows, QList<WId>{window->winId()});

        // The action is taken before the delegate is destroyed, so the call below happens after
        // the delegate is gone.
        auto action = delegate.openSettingsAction();
        f.delegate.reset();
        action(); // the delegate is gone: nothing
    }

    void terminationCleansUpAsSet_data()
    {
        QTest::addColumn<bool>("clearClipboard");
        QTest::addColumn<bool>("persistTray");
        QTest::newRow("defaults: keep everything") << false << true;
        QTest::newRow("clear the clipboard history") << true << true;
        QTest::newRow("empty the tray") << false << false;
        QTest::newRow("both") << true << false;
    }
    void terminationCleansUpAsSet()
    {
        QFETCH(bool, clearClipboard);
        QFETCH(bool, persistTray);
        DelegateFixture f;
        f.defaults.setBool("hasOnboarded", true);
        f.defaults.setBool("clipboardClearOnQuit", clearClipboard);
        f.defaults.setBool("fileTrayPersist", persistTray);
        // Two files in the tray folder before launch, so the shelf lists them as soon as the model
        // starts.
        const QString trayDir = f.fakes.trayRoot.filePath("Quillhaven/FileTray");
        QVERIFY(QDir().mkpath(trayDir));
        for (const char* name : {"a.txt", "b.txt"}) {
            QFile file(trayDir + "/" + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("kept?");
        }

        AppDelegate& delegate = f.make();
        delegate.didFinishLaunching();
        IslandModel& model = delegate.model();
        QCOMPARE(model.shelf().items().size(), 2);
        QVERIFY(model.shelf().isWatching());
        ClipItem clip;
        clip.text = "copied";
        // The clipboard history is assigned directly, so it holds exactly one item before
        // termination.
        model.clipboard().items = QList<ClipItem>{clip};
        f.log.clear();

        delegate.willTerminate();

        QCOMPARE(model.clipboard().items().isEmpty(), clearClipboard);
        QCOMPARE(QDir(trayDir).entryList(QDir::Files).size(), persistTray ? 2 : 0);
        QVERIFY(!model.shelf().isWatching()); // the model stopped
        // Stopping the screen observer is the last logged step of termination.
        QCOMPARE(f.log.last(), QStringLiteral("screenObserver.stop"));
    }

    // The X server went away: drops are cut short, the workers stopped, and only then is the tray
    // folder cleaned up, straight on disk. Nothing that listens hears of it: a view would reach
    // Qt's GUI, which is past use.
    void aLostConnectionCleansUpFilesOnlyOnceTheWorkersStopped_data()
    {
        QTest::addColumn<bool>("persistTray");
        QTest::addColumn<bool>("workersStop");
        QTest::newRow("keep files") << true << true;
        QTest::newRow("empty the tray") << false << true;
        QTest::newRow("a worker that does not stop") << false << false;
    }
    void aLostConnectionCleansUpFilesOnlyOnceTheWorkersStopped()
    {
        QFETCH(bool, persistTray);
        QFETCH(bool, workersStop);
        DelegateFixture f;
        f.defaults.setBool("hasOnboarded", true);
        f.defaults.setBool("fileTrayPersist", persistTray);
        const QString trayDir = f.fakes.trayRoot.filePath("Quillhaven/FileTray");
        QVERIFY(QDir().mkpath(trayDir));
        QStringList atStop;
        // stopWorkers records what the tray folder holds and whether the shelf still watches at
        // the moment it is called, which shows the order of the steps.
        f.stopWorkers = [&] {
            atStop = QDir(trayDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            f.log << QStringLiteral("stopWorkers(watching %1)").arg(f.delegate->model().shelf().isWatching());
            return workersStop;
        };
        AppDelegate& delegate = f.make();
        delegate.didFinishLaunching();
        ShelfController& shelf = delegate.model().shelf();
        // Listed, landed unlisted, and a copy cut short.
        for (const char* name : {"listed.txt", "landed.txt", ".quillhaven-partial-0123/x"}) {
            QVERIFY(QDir().mkpath(QFileInfo(trayDir + "/" + name).absolutePath()));
            QFile file(trayDir + "/" + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            if (QByteArray(name) == "listed.txt")
                shelf.reload();
        }
        // The draft is only in memory; the last check proves the lost connection still writes it
        // to the defaults.
        delegate.model().note().draft = QStringLiteral("typed");
        int heard = 0;
        const Subscription items = shelf.items.subscribeLater([&](const auto&) { ++heard; });
        const Subscription failures = f.defaults.writeFailure.subscribeLater([&](const auto&) { ++heard; });
        f.log.clear();

        delegate.connectionLost();
        // Neither the shelf's subscribers nor the defaults' write-failure subscribers are told of
        // anything.
        QCOMPARE(heard, 0);
        QCOMPARE(delegate.workersStopped(), workersStop);
        QCOMPARE(f.log, QStringList{"stopWorkers(watching 0)"});
        // All three entries are still on disk when the workers are asked to stop.
        QCOMPARE(atStop.size(), 3);
        const QStringList left = QDir(trayDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        // A kept tray loses only the partial copy; an emptied one ends with nothing, also in the
        // row whose workers do not stop.
        QCOMPARE(left, persistTray ? QStringList({"landed.txt", "listed.txt"}) : QStringList());
        QCOMPARE(f.defaults.stringForKey(NoteController::draftKey).value_or(QString()), QStringLiteral("typed"));
    }

    // A note saved while the disk was full reaches the disk at quit when there is room by then,
    // before the next retry would have come.
    void quittingWritesWhatAFullDiskRefused_data()
    {
        QTest::addColumn<bool>("connectionLost");
        QTest::newRow("quit") << false;
        // The X server went away at the end of the session: no quit path runs.
        QTest::newRow("connection lost") << true;
    }
    void quittingWritesWhatAFullDiskRefused()
    {
        QFETCH(bool, connectionLost);
        DelegateFixture f;
        // A small tmpfs is mounted over the temporary folder so it can be filled; without root the
        // test is skipped.
        QTemporaryDir config;
        FullDisk disk(config.path());
        if (!disk.isMounted())
            QSKIP("mounting a small tmpfs needs root");
        const QString path = config.filePath("Quillhaven/defaults.json");
        // Real JSON defaults on that disk, with writes timed by the virtual scheduler.
        JsonFileUserDefaults defaults(path, &f.scheduler);
        defaults.setBool("hasOnboarded", true);
        AppEnvironment environment{defaults, f.loginItems, f.systemLog, f.scheduler, f.screens, f.screenLock,
                                   f.trust, f.automation, f.statusItems,
                                   [] { return std::make_unique<FakePanelWindow>(); }, [] {}, f.fakes.services(), {}};
        // No factories: the delegate builds its real members.
        AppDelegate delegate(environment);
        delegate.didFinishLaunching();
        f.scheduler.runDue();
        NoteController& notes = delegate.model().note();

        QVERIFY(disk.fill());
        CapturedStandardError standardError;
        notes.draft = QStringLiteral("kept at quit");
        notes.save();
        // QTRY waits until the write has met the full disk and been kept as pending.
        QTRY_VERIFY(defaults.hasPendingWrite()); // the list, stored once encoded, meets the full disk
        disk.makeRoom();
        if (connectionLost)
            delegate.connectionLost();
        else
            delegate.willTerminate();

        QVERIFY(!defaults.hasPendingWrite());
        // A second instance reads the file itself, so the note must have reached the disk.
        JsonFileUserDefaults restarted(path);
        QVERIFY(restarted.dataForKey(NoteController::notesKey).value_or(QByteArray()).contains("kept at quit"));
    }

    void quitFromTheMenuAsksTheApplication()
    {
        DelegateFixture f;
        f.defaults.setBool("hasOnboarded", true);
        AppEnvironment environment{f.defaults, f.loginItems, f.systemLog, f.scheduler, f.screens, f.screenLock,
                                   f.trust, f.automation, f.statusItems,
                                   [] { return std::make_unique<FakePanelWindow>(); }, [&] { ++f.quitRequests; },
                                   f.fakes.services(), {}};
        AppDelegate delegate(environment);
        delegate.didFinishLaunching();
        // trigger finds the menu item by its text and returns whether one was found.
        QVERIFY(f.statusItems.trigger("Quit Nimbrel"));
        QCOMPARE(f.quitRequests, 1);
        // The real members share the one lock service with the island.
        QVERIFY(f.screenLock.observerCount() >= 1);
        delegate.willTerminate();
    }

    void theViewsAreBuiltOverTheApplicationsServices()
    {
        DelegateFixture f;
        AppDelegate& delegate = f.make();
        int built = 0;
        // Compares every reference in a view environment with the delegate's own objects and with
        // the fakes, each cast to the interface type so the addresses compare through the same
        // base.
        auto check = [&](const ViewEnvironment& views) {
            QCOMPARE(&views.model, &delegate.model());
            QCOMPARE(&views.settings, &delegate.settings());
            QCOMPARE(&views.scheduler, static_cast<Scheduler*>(&f.scheduler));
            QCOMPARE(&views.pasteboard, static_cast<Pasteboard*>(&f.fakes.pasteboard));
            QCOMPARE(&views.workspace, static_cast<Workspace*>(&f.fakes.workspace));
            QCOMPARE(&views.revealer, static_cast<FileRevealer*>(&f.fakes.revealer));
            QCOMPARE(&views.screens, static_cast<ScreenProvider*>(&f.screens));
            QCOMPARE(&views.accessibilityTrust, static_cast<AccessibilityTrust*>(&f.trust));
            QCOMPARE(&views.automation, static_cast<AutomationBackend*>(&f.automation));
            // A quit asked for by a view goes through the application's orderly termination.
            const int quits = f.quitRequests;
            views.requestQuit();
            QCOMPARE(f.quitRequests, quits + 1);
            ++built;
        };
        // Replaced after make but before launching, so the views built at launch pass through
        // check.
        delegate.panelController().makeRootView = [&](const ViewEnvironment& views) {
            check(views);
            return new QWidget;
        };
        delegate.settingsWindowController().makeSettingsView = [&](const ViewEnvironment& views) {
            check(views);
            return new QWidget;
        };
        delegate.didFinishLaunching(); // a first launch: the panel and the settings window
        // No onboarding flag is stored, so this launch builds both views and check runs twice.
        QCOMPARE(built, 2);
    }
};

class TestSettingsWindow : public QObject {
    Q_OBJECT

private slots:
    void theFrameIsPlacedInsideTheAvailableArea_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("island"); // empty: none on this screen
        QTest::addColumn<QRect>("content");
        // A frame of 1 pixel at the sides and the bottom and 16 at the top, as a title bar.
        const QMargins titled(1, 16, 1, 1);
        const QRect none;
        auto island = [](const QRect& screen) { return SettingsWindowController::islandArea(screen); };
        QTest::newRow("room for it: full size, centred") << QRect(0, 0, 1920, 1080) << titled << island({0, 0, 1920, 1080})
                                                          << QRect(580, 237, 760, 620);
        QTest::newRow("under a panel, at scale 1.25") << QRect(0, 32, 1093, 582) << titled << none
                                                      << QRect(167, 48, 760, 565);
        // The screen is smaller than the full window, so the content fills the area less the
        // frame: 720 − 2 = 718 wide, 450 − 17 = 433 high, at (1, 16).
        QTest::newRow("narrow and short, at scale 2") << QRect(0, 0, 720, 450) << titled << none
                                                      << QRect(1, 16, 718, 433);
        QTest::newRow("beside a panel on the left") << QRect(48, 0, 1318, 768) << titled << none
                                                    << QRect(327, 81, 760, 620);
        // A window as tall as the screen would have its title bar under the island: it goes under it.
        QTest::newRow("1440x900 at scale 2, under the island")
            << QRect(0, 0, 720, 450) << titled << island({0, 0, 720, 450}) << QRect(1, 50, 718, 399);
        QTest::newRow("a panel taller than the island") << QRect(0, 40, 720, 410) << titled << island({0, 0, 720, 450})
                                                        << QRect(1, 56, 718, 393);
        // Screens smaller than the window can usefully be: never larger than they are; the
        // pages scroll.
        QTest::newRow("1024x600 at scale 2") << QRect(0, 0, 512, 300) << titled << island({0, 0, 512, 300})
                                             << QRect(1, 50, 510, 249);
        QTest::newRow("800x600 at scale 2") << QRect(0, 0, 400, 300) << titled << island({0, 0, 400, 300})
                                            << QRect(1, 50, 398, 249);
        QTest::newRow("a tiny screen under a panel") << QRect(0, 20, 400, 250) << titled << none
                                                     << QRect(1, 36, 398, 233);
    }
    void theFrameIsPlacedInsideTheAvailableArea()
    {
        QFETCH(QRect, available);
        QFETCH(QMargins, frame);
        QFETCH(QRect, island);
        QFETCH(QRect, content);
        const QRect placed = SettingsWindowController::fittedContent(available, frame, island);
        QCOMPARE(placed, content);
        // Besides the exact rectangle, each row checks the framed window stays inside the
        // available area and clear of the island.
        QVERIFY(available.contains(placed.marginsAdded(frame)));
        QVERIFY(!placed.marginsAdded(frame).intersects(island));
    }

    void windowIsBuiltOnceAndKeptWhenClosed()
    {
        IslandModelFixture island;
        SettingsWindowController controller(island.views());
        // Nothing is built before the first show.
        QVERIFY(!controller.window());

        controller.show();
        QPointer<QWidget> window = controller.window();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Nimbrel Settings"));
        // Never larger than its full size nor than the screen, and not under the island.
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect available = screen->availableGeometry();
        QVERIFY(window->width() <= 760 && window->height() <= 620);
        QVERIFY(available.contains(window->geometry()));
        QVERIFY(!window->geometry().intersects(SettingsWindowController::islandArea(screen->geometry())));
        // Equal minimum and maximum sizes fix the window's size.
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QVERIFY(window->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(window->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(window->isVisible());

        window->close();
        // Closing hides the window without deleting it: the QPointer still points to it.
        QVERIFY(window);
        QVERIFY(!window->isVisible());

        controller.show();
        QCOMPARE(controller.window(), window.data());
        QVERIFY(window->isVisible());
    }
};

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Off, so closing a test's window never quits the application between tests.
    QApplication::setQuitOnLastWindowClosed(false);
    int status = 0;
    {
        TestAppDelegate delegateTests;
        // Each class runs in its own scope and is destroyed before the next; OR-ing the results
        // makes any failure give a nonzero exit status.
        status |= QTest::qExec(&delegateTests, argc, argv);
    }
    {
        TestSettingsWindow windowTests;
        status |= QTest::qExec(&windowTests, argc, argv);
    }
    return status;
}
#include "tst_appdelegate.moc"
