#include "island/PassthroughHostingView.h"
#include "model/PanelController.h"
#include "platform/fake/FakePanelWindow.h"
#include "platform/fake/FakeScreenProvider.h"
#include "platform/linux/DBusScreenLockMonitor.h"
#include "support/DaemonFixture.h"
#include "support/FakeDBusService.h"
#include "support/IslandTestServices.h"

#include <QTest>

namespace {
const QString kScreenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
} // namespace

/// The panel following the real lock service on a private bus, where a test service owns the
/// screensaver name (no logind answers there, so the screensaver is the source).
class TestPanelLockDBus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(m_bus.start(), "dbus-daemon did not start"); }

    void lockHidesThePanelAndUnlockShowsItAfterADelayButNotForAnotherSender()
    {
        DaemonFixture<FakeDBusService, DBusScreenLockMonitor> lock(kScreenSaver, testBusAddress());
        FakeDBusService& screenSaver = lock.daemon;
        DBusScreenLockMonitor& monitor = lock.watcher;
        QVERIFY(screenSaver.claimName());
        BusConnection spoofer{testBusAddress()};

        IslandModelFixture f;
        FakeScreenProvider screens;
        ScreenInfo screen;
        screen.id = QStringLiteral("AAAA");
        screen.frame = QRectF(0, 0, 1920, 1080);
        screens.setScreens({screen});
        FakePanelWindow* panel = nullptr;
        PanelController controller(
            f.views(screens), monitor,
            [&] {
                auto made = std::make_unique<FakePanelWindow>();
                panel = made.get();
                return made;
            },
            &PassthroughHostingView::create);
        controller.showPanel();
        QVERIFY(panel && panel->isVisible());
        QTRY_VERIFY(monitor.isListening());

        // Observed after the panel, so once this hears an edge the panel has heard it too.
        QStringList heard;
        Subscription listener = monitor.observe([&] { heard << "lock"; }, [&] { heard << "unlock"; });

        screenSaver.emitSignal(kScreenSaverPath, kScreenSaver, "ActiveChanged", {true});
        QTRY_COMPARE(heard, QStringList({"lock"}));
        QVERIFY(!panel->isVisible());

        // A forged unlock is not believed; the owner's repeated lock is then no new edge.
        FakeDBusService::emitSignalFrom(spoofer.connection, kScreenSaverPath, kScreenSaver, "ActiveChanged", {false});
        screenSaver.emitSignal(kScreenSaverPath, kScreenSaver, "ActiveChanged", {true});
        screenSaver.emitSignal(kScreenSaverPath, kScreenSaver, "ActiveChanged", {false});
        QTRY_COMPARE(heard, QStringList({"lock", "unlock"}));
        QCOMPARE(panel->orderOutCount, 1);

        f.scheduler.advance(0.69);
        QVERIFY(!panel->isVisible());
        f.scheduler.advance(0.02);
        QVERIFY(panel->isVisible());
    }

private:
    StandInBus m_bus;
};

QTEST_MAIN(TestPanelLockDBus)
#include "tst_panellock_dbus.moc"
