#include "app/AppDelegate.h"
#include "core/WorkerPool.h"
#include "platform/fake/FakeAutomationBackend.h"
#include "platform/fake/FakeColorSchemeSource.h"
#include "platform/fake/FakePanelWindow.h"
#include "platform/fake/FakeScreenProvider.h"
#include "platform/linux/QtStatusItemHost.h"
#include "app/SettingsWindowController.h"
#include "platform/linux/StatusNotifierItem.h"
#include "platform/linux/StatusNotifierMenu.h"
#include "support/IslandTestServices.h"
#include "support/PrivateXSession.h"

#include <QApplication>
#include <QColor>
#include <QCursor>
#include <QDBusArgument>
#include <QDBusMetaType>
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
            // Unregistered first: a connection dropped with the object still on it is closed by
            // Qt on its own thread, which may then reach this object while it is being destroyed.
            QDBusConnection bus(m_connectionName);
            bus.unregisterService(kWatcher);
            bus.unregisterObject("/StatusNotifierWatcher");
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
/// Counts the signals it is connected to.
class SignalCounter : public QObject {
    Q_OBJECT
public:
    int count = 0;
public slots:
    void received() { ++count; }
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
    FakeColorSchemeSource scheme{false};
    AppDelegate delegate{AppEnvironment{defaults,
                                        loginItems,
                                        log,
                                        scheduler,
                                        screens,
                                        screenLock,
                                        trust,
                                        automation,
                                        statusItems,
                                        [] { return std::make_unique<FakePanelWindow>(); },
                                        [] {},
                                        fakes.services(),
                                        {},
                                        QStringLiteral("Computer"),
                                        nullptr,
                                        &scheme}};
};

/// What a panel reads of the item's `property`, once it answers; an invalid value otherwise.
QDBusMessage itemProperty(const QString& service, const QString& property)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get");
    call << QStringLiteral("org.kde.StatusNotifierItem") << property;
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call, 5000);
    QDeadlineTimer deadline(6000);
    while (!pending.isFinished() && !deadline.hasExpired())
        QTest::qWait(10);
    return pending.reply();
}

/// The lightness of the middle of the item's largest picture, as the panel draws it.
double iconLightness(const QString& service)
{
    const QDBusMessage reply = itemProperty(service, QStringLiteral("IconPixmap"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return -1;
    const QDBusArgument argument = reply.arguments().first().value<QDBusVariant>().variant().value<QDBusArgument>();
    StatusNotifierPixmaps pixmaps;
    argument >> pixmaps;
    if (pixmaps.isEmpty())
        return -1;
    const StatusNotifierPixmap& largest = pixmaps.last();
    if (largest.pixels.size() != largest.width * largest.height * 4)
        return -1;
    // Rows of ARGB words, most significant byte first; the glyph's filled band is above the middle.
    const int x = largest.width / 2;
    const int y = largest.height / 2 - largest.height / 10;
    const auto* bytes = reinterpret_cast<const uchar*>(largest.pixels.constData()) + (y * largest.width + x) * 4;
    return QColor(bytes[1], bytes[2], bytes[3]).lightnessF();
}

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

    void theMenuOpensWhereThePanelSaysTheItemIs_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QPoint>("place"); // device pixels, as the panel sends it
        QTest::newRow("a primary click, top panel") << "Activate" << QPoint(1500, 12);
        QTest::newRow("the context menu, top panel") << "ContextMenu" << QPoint(1500, 12);
        // At the bottom the menu opens upwards, still touching the item.
        QTest::newRow("a primary click, bottom panel") << "Activate" << QPoint(300, 1070);
    }
    void theMenuOpensWhereThePanelSaysTheItemIs()
    {
        QFETCH(QString, method);
        QFETCH(QPoint, place);
        StatusNotifierWatcher watcher;
        QVERIFY(watcher.start());
        TrayProgram program;
        QTRY_COMPARE(watcher.items().size(), 1);
        const QString item = watcher.items().first();
        QTRY_VERIFY(itemAnswers(item));
        // The pointer is somewhere else: the keyboard, say, opened the item.
        QCursor::setPos(700, 500);
        QTRY_COMPARE(QCursor::pos(), QPoint(700, 500));

        QDBusMessage call =
            QDBusMessage::createMethodCall(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", method);
        call << place.x() << place.y();
        QDBusConnection::sessionBus().asyncCall(call, 5000);
        QTRY_VERIFY(shownMenu());
        QMenu* menu = shownMenu();
        const QString where = QStringLiteral("menu at %1,%2 %3x%4")
                                  .arg(menu->x()).arg(menu->y()).arg(menu->width()).arg(menu->height());
        QVERIFY2(menu->geometry().adjusted(-1, -1, 1, 1).contains(place), qPrintable(where));
        QVERIFY2(!menu->geometry().contains(QPoint(700, 500)), qPrintable(where));
        menu->close();
    }

    void aPanelThatDrawsTheMenuReadsItsEntriesAndReportsTheClick()
    {
        StatusNotifierWatcher watcher;
        QVERIFY(watcher.start());
        TrayProgram program;
        QTRY_COMPARE(watcher.items().size(), 1);
        const QString item = watcher.items().first();
        QTRY_VERIFY(itemAnswers(item));
        const QDBusMessage path = itemProperty(item, QStringLiteral("Menu"));
        QCOMPARE(path.type(), QDBusMessage::ReplyMessage);
        const QString menuPath = path.arguments().first().value<QDBusVariant>().variant().value<QDBusObjectPath>().path();

        QDBusMessage layoutCall = QDBusMessage::createMethodCall(item, menuPath, "com.canonical.dbusmenu", "GetLayout");
        layoutCall << 0 << -1 << QStringList();
        QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(layoutCall, 5000);
        QTRY_VERIFY(pending.isFinished());
        const QDBusMessage reply = pending.reply();
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        StatusNotifierMenuLayout layout;
        reply.arguments().at(1).value<QDBusArgument>() >> layout;
        QStringList titles;
        int settingsId = 0;
        for (const StatusNotifierMenuLayout& entry : layout.children) {
            const bool separator = entry.properties.value("type").toString() == "separator";
            titles << (separator ? QStringLiteral("-") : entry.properties.value("label").toString());
            if (titles.last() == QStringLiteral("Settings\u2026"))
                settingsId = entry.id;
        }
        QCOMPARE(titles, (QStringList{"Nimbrel", "-", "Settings\u2026", "-", "Quit Nimbrel"}));

        // The user picks "Settings…" in the panel's own menu.
        QDBusMessage click = QDBusMessage::createMethodCall(item, menuPath, "com.canonical.dbusmenu", "Event");
        click << settingsId << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
        QDBusConnection::sessionBus().asyncCall(click, 5000);
        QTRY_VERIFY(program.delegate.settingsWindowController().window() &&
                    program.delegate.settingsWindowController().window()->isVisible());
        program.delegate.settingsWindowController().window()->close();
    }

    void theIconFollowsTheDesktopsLightOrDarkLook()
    {
        StatusNotifierWatcher watcher;
        QVERIFY(watcher.start());
        TrayProgram program;
        QTRY_COMPARE(watcher.items().size(), 1);
        const QString item = watcher.items().first();
        QTRY_VERIFY(itemAnswers(item));
        SignalCounter newIcons;
        QVERIFY(QDBusConnection::sessionBus().connect(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                                                      "NewIcon", &newIcons, SLOT(received())));
        // Dark on a light panel; told to read it again when the desktop turns dark, and light then.
        QTRY_VERIFY(iconLightness(item) >= 0 && iconLightness(item) < 0.2);
        program.scheme.setPrefersDark(true);
        QTRY_COMPARE(newIcons.count, 1);
        QVERIFY(iconLightness(item) > 0.8);
        // The same item: the panel was told of a new icon, not of a new item.
        QCOMPARE(watcher.items().size(), 1);
    }
};

int main(int argc, char* argv[])
{
    // A session bus of this test's own: no other program's tray item may meet this watcher.
    return runOnPrivateXSession<TestTrayItemDBus>(argc, argv, {.bus = true});
}
#include "tst_trayitem_dbus.moc"
