/*
 * Tests MenuBarController against a fake status-item host and a fake color-scheme source. Repeated
 * show or hide requests create or remove a host item once, and each new showing builds a fresh
 * item. The installed menu is a disabled name header, a Settings entry and a Quit entry, split by
 * separators. Quit reaches the callback given at construction, and Settings reaches the
 * onOpenSettings member assigned later. Icons are mask icons drawn at tray sizes, and a scheme
 * change swaps the shown item's glyph between dark and light without building a new item.
 */
#include "app/MenuBarController.h"
#include "platform/fake/FakeColorSchemeSource.h"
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
        // createCount keeps every creation, while liveItems counts only those not yet removed, so
        // a count of 1 shows the second show request was ignored.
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
        // Installs the item directly, without setVisible, so the host's last name and menu can be
        // read.
        controller.installStatusItem();

        QCOMPARE(host.lastName, QStringLiteral("Nimbrel"));
        const QList<StatusMenuEntry>& menu = host.lastMenu;
        // Five entries in order: header, separator, Settings, separator, Quit.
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
        // The header entry is disabled, so trigger reports that it could not be chosen.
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
        // The copied entry's action runs after the controller and its item are gone; quits staying
        // 0 shows it no longer reaches the callback.
        menu[4].action();
        QCOMPARE(quits, 0);
    }

    void iconIsDrawnForTheSizesTraysAskFor()
    {
        for (bool dark : {false, true}) {
            const QIcon icon = MenuBarController::icon(dark);
            QVERIFY(!icon.isNull());
            QVERIFY(icon.isMask());
            for (int side : {16, 22, 32}) {
                const QImage image = icon.pixmap(side, side).toImage();
                QCOMPARE(image.size(), QSize(side, side));
                // The glyph is wider than high: its top rows and outer columns stay empty.
                QCOMPARE(qAlpha(image.pixel(side / 2, 0)), 0);
                // With integer division, side 16 checks pixel (8, 5), side 22 checks (11, 7) and
                // side 32 checks (16, 10): a point just above the centre must be covered.
                QVERIFY(qAlpha(image.pixel(side / 2, side / 2 - side / 5)) > 0);
            }
        }
    }

    void theIconStandsOutFromALightOrADarkPanel()
    {
        FakeStatusItemHost host;
        FakeColorSchemeSource scheme(false);
        MenuBarController controller(host, {}, &scheme);
        controller.setVisible(true);
        // The filled band of the glyph, as a tray that shows the pixmap as it is draws it.
        auto glyphLightness = [&] {
            const QImage image = host.lastIcon.pixmap(32, 32).toImage();
            // At 32 pixels, (16, 13) lies in the glyph's filled band; lightnessF gives 0 for black
            // and 1 for white.
            return QColor(image.pixel(16, 13)).lightnessF();
        };
        QVERIFY2(glyphLightness() < 0.2, "dark on a light panel");

        // The desktop turns dark: the same item shows the light glyph, no new item is built.
        scheme.setPrefersDark(true);
        QVERIFY2(glyphLightness() > 0.8, "light on a dark panel");
        // Still one creation: the new glyph went to the existing item.
        QCOMPARE(host.createCount, 1);

        // Hidden and shown again, it starts with the look of the moment.
        controller.setVisible(false);
        controller.setVisible(true);
        QVERIFY(glyphLightness() > 0.8);
        scheme.setPrefersDark(false);
        QVERIFY(glyphLightness() < 0.2);
    }
};

// Supplies main() together with the application object that pixmap drawing needs.
QTEST_MAIN(TestMenuBarController)
#include "tst_menubarcontroller.moc"
