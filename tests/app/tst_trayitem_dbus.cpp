#include "app/AppDelegate.h"
#include "core/WorkerPool.h"
#include "platform/fake/FakeAutomationBackend.h"
#include "platform/fake/FakePanelWindow.h"
#include "platform/fake/FakeScreenProvider.h"
#include "platform/linux/QtStatusItemHost.h"
#include "support/IslandTestServices.h"
#include "support/PrivateXSession.h"

#include <QApplication>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDeadlineTimer>
#include <QTest>
#include <QDBusConnection>
#include <QMenu>
#include <QMutex>
#include <QThread>
#include <QUuid>

namespace {
const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");

/// Whether the item registered under `service` still answers, as a panel asks it for its properties.
bool itemAnswers(const QString& service)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get");
    call << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Id");
    // Asked without blocking: the item lives in this very thread and must be able to answer.
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call, 5000);
    QDeadlineTimer deadline(6000);
    while (!pending.isFinished() && !deadline.hasExpired())
        QTest::qWait(10);
    return pending.isFinished() && !pending.isError();
}

/// A desktop panel's status-notifier watcher: owns the watcher name on a connection of its own and
/// records the items that register. It answers on a thread of its own, because the program under
/// test asks it synchronously from the main thread.
class StatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const
    {
        QMutexLocker lock(&m_mutex);
        return m_items;
    }

    bool start()
    {
        m_thread.start();
        moveToThread(&m_thread);
        bool claimed = false;
        QMetaObject::invokeMethod(this, [&] {
            QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName);
            claimed = bus.registerObject("/StatusNotifierWatcher", this,
                                         QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties) &&
                      bus.registerService(kWatcher);
        }, Qt::BlockingQueuedConnection);
        return claimed;
    }
    ~StatusNotifierWatcher() override
    {
        QMetaObject::invokeMethod(this, [this] {
            QDBusConnection::disconnectFromBus(m_connectionName);
            moveToThread(QCoreApplication::instance()->thread());
        }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

public slots:
    void RegisterStatusNotifierItem(const QString& service)
    {
        QMutexLocker lock(&m_mutex);
        m_items << service;
    }
    void RegisterStatusNotifierHost(const QString&) {}

private:
    QThread m_thread;
    QString m_connectionName = QStringLiteral("watcher-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    mutable QMutex m_mutex;
    QStringList m_items;
};
/// The program's shell with the real tray item and fakes for everything else, launched.
struct TrayProgram {
    TrayProgram()
    {
        defaults.setBool("hasOnboarded", true);
        delegate.didFinishLaunching();
    }
    ~TrayProgram()
    {
        delegate.willTerminate();
        WorkerPool::waitForAllDone();
    }

    MemoryUserDefaults defaults;
    FakeLoginItemService loginItems;
    FakeSystemLog log;
    VirtualScheduler scheduler;
    FakeScreenProvider screens;
    FakeScreenLockMonitor screenLock;
    FakeAccessibilityTrust trust;
    FakeAutomationBackend automation;
    QtStatusItemHost statusItems;
    IslandTestServices fakes;
    AppDelegate delegate{AppEnvironment{defaults, loginItems, log, scheduler, screens, screenLock, trust, automation,
                                        statusItems, [] { return std::make_unique<FakePanelWindow>(); }, [] {},
                                        fakes.services(), {}}};
};

/// The menu of this program shown on screen, if any.
QMenu* shownMenu()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible())
            return menu;
    }
    return nullptr;
}

} // namespace

/// The real tray item on the session bus, as a desktop's status-notifier watcher sees it.
class TestTrayItemDBus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void trayItemRegistersAndLeavesAsTheSettingFlips()
    {
        StatusNotifierWatcher watcher;
        QVERIFY(watcher.start());
        auto registered = [&] { return watcher.items(); };
        TrayProgram program;

        QTRY_COMPARE(registered().size(), 1);
        const QString first = registered().first();
        // The item's own bus name, or the connection's unique name when that could not be had.
        QVERIFY2(first.startsWith("org.kde.StatusNotifierItem-") || first.startsWith(":"), qPrintable(first));
        QTRY_VERIFY(itemAnswers(first));

        program.delegate.settings().showMenuBarIcon = false;
        QTRY_VERIFY(!itemAnswers(first));

        program.delegate.settings().showMenuBarIcon = true;
        QTRY_COMPARE(registered().size(), 2);
        QTRY_VERIFY(itemAnswers(registered().last()));
    }

    void aPrimaryClickOpensTheItemsMenu()
    {
        StatusNotifierWatcher watcher;
        QVERIFY(watcher.start());
        TrayProgram program;
        QTRY_COMPARE(watcher.items().size(), 1);
        const QString item = watcher.items().first();
        QTRY_VERIFY(itemAnswers(item));
        QVERIFY(!shownMenu());

        // What a panel sends for a primary click on the item, at the pointer.
        QDBusMessage activate =
            QDBusMessage::createMethodCall(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate");
        activate << 400 << 10;
        QDBusConnection::sessionBus().asyncCall(activate, 5000);
        QTRY_VERIFY(shownMenu());
        QStringList titles;
        for (QAction* action : shownMenu()->actions())
            titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(titles, (QStringList{"Nimbrel", "-", "Settings\u2026", "-", "Quit Nimbrel"}));
        shownMenu()->close();
    }
};

int main(int argc, char* argv[])
{
    // A session bus of this test's own: no other program's tray item may meet this watcher.
    return runOnPrivateXSession<TestTrayItemDBus>(argc, argv, {.bus = true});
}
#include "tst_trayitem_dbus.moc"
