#include "app/MenuBarController.h"
#include "platform/fake/FakeStatusItemHost.h"

#include <QTest>

class TestMenuBarController : public QObject {
    Q_OBJECT

private slots:
    void showingAndHidingAreIdempotent()
    {
        FakeStatusItemHost host;
        MenuBarController controller(host, {});

        controller.setVisible(true);
        controller.setVisible(true);
        QCOMPARE(host.createCount, 1);
        QCOMPARE(host.liveItems(), 1);

        controller.setVisible(false);
        controller.setVisible(false);
        QCOMPARE(host.removeCount, 1);
        QCOMPARE(host.liveItems(), 0);
        QVERIFY(!controller.hasStatusItem());

        // Each showing builds a new item.
        controller.setVisible(true);
        QCOMPARE(host.createCount, 2);
        QCOMPARE(host.liveItems(), 1);
    }

    void menuHasTheProductNameSettingsAndQuit()
    {
        FakeStatusItemHost host;
        MenuBarController controller(host, {});
        controller.installStatusItem();

        QCOMPARE(host.lastName, QStringLiteral("Nimbrel"));
        const QList<StatusMenuEntry>& menu = host.lastMenu;
        QCOMPARE(menu.size(), 5);
        using Kind = StatusMenuEntry::Kind;
        QCOMPARE(menu[0].kind, Kind::action);
        QCOMPARE(menu[0].title, QStringLiteral("Nimbrel"));
        QVERIFY(!menu[0].enabled);
        QCOMPARE(menu[1].kind, Kind::separator);
        QCOMPARE(menu[2].title, QString::fromUtf8("Settings\u2026"));
        QCOMPARE(menu[2].shortcut, QKeySequence(Qt::CTRL | Qt::Key_Comma));
        QVERIFY(menu[2].enabled);
        QCOMPARE(menu[3].kind, Kind::separator);
        QCOMPARE(menu[4].title, QStringLiteral("Quit Nimbrel"));
        QCOMPARE(menu[4].shortcut, QKeySequence(Qt::CTRL | Qt::Key_Q));
    }

    void menuActionsReachTheirCallbacks()
    {
        FakeStatusItemHost host;
        int quits = 0;
        MenuBarController controller(host, [&] { ++quits; });
        controller.setVisible(true);

        // Before the callback is set, "Settings…" does nothing.
        QVERIFY(host.trigger(QString::fromUtf8("Settings\u2026")));
        int opened = 0;
        controller.onOpenSettings = [&] { ++opened; };
        QVERIFY(host.trigger(QString::fromUtf8("Settings\u2026")));
        QCOMPARE(opened, 1);

        QVERIFY(host.trigger(QStringLiteral("Quit Nimbrel")));
        QCOMPARE(quits, 1);
        QVERIFY(!host.trigger(QStringLiteral("Nimbrel"))); // cannot be chosen
    }

    void menuOutlivingTheControllerDoesNothing()
    {
        FakeStatusItemHost host;
        int quits = 0;
        QList<StatusMenuEntry> menu;
        {
            MenuBarController controller(host, [&] { ++quits; });
            controller.setVisible(true);
            menu = host.lastMenu;
        }
        QCOMPARE(host.liveItems(), 0);
        menu[4].action();
        QCOMPARE(quits, 0);
    }

    void iconIsDrawnForTheSizesTraysAskFor()
    {
        const QIcon icon = MenuBarController::icon();
        QVERIFY(!icon.isNull());
        QVERIFY(icon.isMask());
        for (int side : {16, 22, 32}) {
            const QImage image = icon.pixmap(side, side).toImage();
            QCOMPARE(image.size(), QSize(side, side));
            // The glyph is wider than high: its top rows and outer columns stay empty.
            QCOMPARE(qAlpha(image.pixel(side / 2, 0)), 0);
            QVERIFY(qAlpha(image.pixel(side / 2, side / 2 - side / 5)) > 0);
        }
    }
};

QTEST_MAIN(TestMenuBarController)
#include "tst_menubarcontroller.moc"
