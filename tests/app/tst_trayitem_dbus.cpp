#include "app/AppDelegate.h"
#include "platform/fake/FakeAutomationBackend.h"
#include "platform/fake/FakePanelWindow.h"
#include "platform/fake/FakeScreenProvider.h"
#include "platform/linux/QtStatusItemHost.h"
#include "support/IslandTestServices.h"
#include "support/PrivateXServer.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QTest>
#include <QDBusConnection>
#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <QUuid>

namespace {
const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");

bool onBus(const QString& name)
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(name);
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
} // namespace

/// The real tray item on the session bus, as a desktop's status-notifier watcher sees it.
class TestTrayItemDBus : public QObject {
    Q_OBJECT

private slots:
    void trayItemRegistersAndLeavesAsTheSettingFlips()
    {
        StatusNotifierWatcher watcher;
        QVERIFY(watcher.start());
        auto registered = [&] { return watcher.items(); };

        MemoryUserDefaults defaults;
        defaults.setBool("hasOnboarded", true);
        FakeLoginItemService loginItems;
        FakeSystemLog log;
        VirtualScheduler scheduler;
        FakeScreenProvider screens;
        FakeScreenLockMonitor screenLock;
        FakeAccessibilityTrust trust;
        FakeAutomationBackend automation;
        QtStatusItemHost statusItems;
        IslandTestServices fakes;
        AppDelegate delegate(AppEnvironment{defaults, loginItems, log, scheduler, screens, screenLock, trust, automation,
                                            statusItems, [] { return std::make_unique<FakePanelWindow>(); }, [] {},
                                            fakes.services()});
        delegate.didFinishLaunching();

        QTRY_COMPARE(registered().size(), 1);
        const QString first = registered().first();
        QVERIFY2(first.startsWith("org.kde.StatusNotifierItem-") || first.startsWith(":"), qPrintable(first));
        QTRY_VERIFY(onBus(first));

        delegate.settings().showMenuBarIcon = false;
        QTRY_VERIFY(!onBus(first));

        delegate.settings().showMenuBarIcon = true;
        QTRY_COMPARE(registered().size(), 2);
        QTRY_VERIFY(onBus(registered().last()));

        delegate.willTerminate();
        QThreadPool::globalInstance()->waitForDone();
    }
};

int main(int argc, char* argv[])
{
    PrivateXServer server;
    if (!server.start()) {
        qWarning("could not start Xvfb");
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    TestTrayItemDBus tests;
    return QTest::qExec(&tests, argc, argv);
}
#include "tst_trayitem_dbus.moc"
