// The settings window against the real parts behind it, on an X server and a message bus of the
// test's own: the title the window manager sees, the autostart entry on disk, the file manager
// asked over D-Bus, the desktop's colour scheme from a settings portal, the counts of a real tray
// folder and of the real X11 clipboard, and a shortcut recorded from a key typed on the server.

#include "SettingsViewFixture.h"

#include "app/SettingsWindowController.h"
#include "controllers/ClipboardController.h"
#include "controllers/ShelfController.h"
#include "platform/linux/FileManagerRevealer.h"
#include "platform/linux/InotifyFolderWatcher.h"
#include "platform/linux/PortalColorSchemeSource.h"
#include "platform/linux/QClipboardPasteboard.h"
#include "platform/linux/XdgAutostartLoginItemService.h"
#include "settings/ClipboardPage.h"
#include "settings/FileTrayPage.h"
#include "settings/PlainButton.h"
#include "settings/QuickNotePage.h"
#include "settings/RowLabels.h"
#include "settings/SettingsTheme.h"
#include "settings/SettingsToast.h"
#include "settings/ShortcutPill.h"
#include "settings/ShortcutRecorder.h"
#include "settings/SwitchToggle.h"
#include "settings/TextBlock.h"
#include "support/FakeDBusService.h"
#include "support/FakeSettingsPortal.h"
#include "support/PrivateDBus.h"
#include "support/PrivateXServer.h"
#include "support/Xdotool.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUrl>

#include <memory>
#include <vector>

namespace {
constexpr int waitMs = 5000;

/// What `xprop` reads from the window's property, as any client (the window manager) would.
QString windowProperty(WId window, const char* property)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {"-id", QString::number(window), property});
    if (!xprop.waitForFinished(waitMs))
        return QStringLiteral("<xprop hung>");
    return QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
}

/// An openbox configuration without key bindings: its default binds Alt+Space to the window menu,
/// which would take the key before the recorder sees it.
QString writeQuietOpenboxConfig(const QTemporaryDir& folder)
{
    const QString path = folder.filePath(QStringLiteral("rc.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">"
               "<keyboard></keyboard><mouse></mouse></openbox_config>\n");
    return path;
}
} // namespace

class TestSettingsViewX11 : public QObject {
    Q_OBJECT

    PrivateDBus m_bus;
    std::vector<std::unique_ptr<QProcess>> m_clipboardOwners;

    /// Runs the fixture's virtual clock until `condition` holds, letting real events arrive.
    static bool advanceUntil(SettingsViewFixture& f, const std::function<bool()>& condition)
    {
        return QTest::qWaitFor(
            [&] {
                f.scheduler.advance(0.25);
                return condition();
            },
            waitMs);
    }

private slots:
    void initTestCase() { QVERIFY2(!m_bus.start().isEmpty(), "dbus-daemon did not start"); }
    void init() { QGuiApplication::setPalette(QPalette()); }
    void cleanup()
    {
        for (auto& owner : m_clipboardOwners) {
            owner->kill();
            owner->waitForFinished(waitMs);
        }
        m_clipboardOwners.clear();
    }

    void theWindowManagerSeesTheTitleExactly()
    {
        SettingsViewFixture f;
        SettingsWindowController controller(f.environment());
        controller.makeSettingsView = [&](const ViewEnvironment& views) { return new SettingsView(views, f.scheme); };
        controller.show();
        QWidget* window = controller.window();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(window->findChild<SettingsView*>());
        QCOMPARE(windowProperty(window->winId(), "_NET_WM_NAME"),
                 QStringLiteral("_NET_WM_NAME(UTF8_STRING) = \"Nimbrel Settings\""));
        window->close();
    }

    void launchAtLoginWritesAndRemovesTheAutostartEntry()
    {
        QTemporaryDir config;
        XdgAutostartLoginItemService service(QStringLiteral("/usr/bin/quillhaven"), config.path());
        SettingsViewFixture f;
        f.loginItems = &service;
        f.make(SettingsSection::general);
        auto* toggle = f.find<SwitchToggle>("launchAtLogin");
        QVERIFY(!toggle->isChecked());

        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(toggle->isChecked());
        QVERIFY(QFile::exists(service.entryPath()));
        QCOMPARE(service.status(), LoginItemService::Status::enabled);

        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(!toggle->isChecked());
        QVERIFY(!QFile::exists(service.entryPath()));
    }

    void launchAtLoginShowsTheEntrysStateWhenTheFolderCannotBeWritten()
    {
        // Tests may run as root, for whom a read-only folder is writable: a plain file where the
        // autostart folder belongs blocks every user alike.
        QTemporaryDir config;
        QFile blocker(config.filePath(QStringLiteral("autostart")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        XdgAutostartLoginItemService service(QStringLiteral("/usr/bin/quillhaven"), config.path());
        SettingsViewFixture f;
        f.loginItems = &service;
        f.make(SettingsSection::general);
        auto* toggle = f.find<SwitchToggle>("launchAtLogin");

        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(!toggle->isChecked());
        QVERIFY(!f.settings().launchAtLogin());
        QVERIFY(f.log.lines().last().startsWith(QStringLiteral("LoginItem: failed to register \u2014 ")));

        // The folder becomes writable: the next tap registers.
        QVERIFY(QFile::remove(blocker.fileName()));
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(toggle->isChecked());
        QVERIFY(QFile::exists(service.entryPath()));
    }

    void showInFileManagerAsksTheFileManagerForTheTrayFolder()
    {
        FakeDBusService fileManager(QStringLiteral("org.freedesktop.FileManager1"), m_bus.address());
        QStringList shown;
        QString startupId = QStringLiteral("<none>");
        fileManager.setMethod(QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
                              QStringLiteral("ShowItems"), [&](const QDBusMessage& call, QString&) {
                                  shown = call.arguments().value(0).toStringList();
                                  startupId = call.arguments().value(1).toString();
                                  return QVariantList{};
                              });
        QVERIFY(fileManager.claimName());
        BusConnection client(m_bus.address());
        FileManagerRevealer revealer(client.connection);

        SettingsViewFixture f;
        f.revealer = &revealer;
        SettingsView& view = f.make(SettingsSection::filetray);
        auto* page = qobject_cast<FileTrayPage*>(view.page(SettingsSection::filetray));
        QTest::mouseClick(&page->showButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(shown, QStringList{QUrl::fromLocalFile(f.model->shelf().trayPath()).toString()}, waitMs);
        QCOMPARE(startupId, QString());
    }

    void theColourSchemeFollowsTheSettingsPortal_data()
    {
        QTest::addColumn<bool>("wrapTwice");
        QTest::newRow("value in a variant") << false;
        QTest::newRow("value in a variant in a variant") << true;
    }
    void theColourSchemeFollowsTheSettingsPortal()
    {
        QFETCH(bool, wrapTwice);
        FakeSettingsPortal portal(m_bus.address(), wrapTwice);
        portal.setScheme(FakeSettingsPortal::dark, false);
        QVERIFY(portal.claimName());
        BusConnection client(m_bus.address());
        PortalColorSchemeSource scheme(client.connection);

        SettingsViewFixture f;
        f.colorScheme = &scheme;
        SettingsView& view = f.make(SettingsSection::appearance);
        QTRY_VERIFY_WITH_TIMEOUT(view.theme().isDark(), waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(scheme.hearsPortal(), waitMs);
        const QPoint pageBottom(400, 610);
        QCOMPARE(view.grab().toImage().pixelColor(pageBottom), QColor("#1C1C1E"));

        portal.setScheme(FakeSettingsPortal::light);
        QTRY_VERIFY_WITH_TIMEOUT(!view.theme().isDark(), waitMs);
        QCOMPARE(view.grab().toImage().pixelColor(pageBottom), QColor("#F2F2F4"));
        portal.setScheme(FakeSettingsPortal::dark);
        QTRY_VERIFY_WITH_TIMEOUT(view.theme().isDark(), waitMs);
    }

    void theTrayCountFollowsARealFolder()
    {
        SettingsViewFixture f;
        f.customiseServices = [](IslandServices& services) { services.shelf.watcherFactory = &InotifyFolderWatcher::open; };
        SettingsView& view = f.make(SettingsSection::filetray);
        auto* page = qobject_cast<FileTrayPage*>(view.page(SettingsSection::filetray));
        const QString tray = f.model->shelf().trayPath();
        QVERIFY(QDir().mkpath(tray));
        f.model->shelf().start();
        QCOMPARE(page->countLabels().subtitle().text(), QStringLiteral("0 in the tray"));

        // Written by another program: only the folder's watch tells the tray.
        for (const char* name : {"report.pdf", "photo.png", "notes.txt"}) {
            QFile file(tray + "/" + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        QVERIFY(advanceUntil(f, [&] { return page->countLabels().subtitle().text() == QStringLiteral("3 in the tray"); }));
        QVERIFY(page->clearButton().isEnabled());

        QVERIFY(QFile::remove(tray + "/photo.png"));
        QVERIFY(advanceUntil(f, [&] { return page->countLabels().subtitle().text() == QStringLiteral("2 in the tray"); }));
    }

    void theClipboardCountFollowsTheX11Clipboard()
    {
        QClipboardPasteboard pasteboard;
        SettingsViewFixture f;
        f.customiseServices = [&](IslandServices& services) { services.pasteboard = &pasteboard; };
        SettingsView& view = f.make(SettingsSection::clipboard);
        auto* page = qobject_cast<ClipboardPage*>(view.page(SettingsSection::clipboard));
        f.model->clipboard().start();
        QCOMPARE(page->countLabels().subtitle().text(), QStringLiteral("0 stored now"));

        int copied = 0;
        for (const char* text : {"copied in a terminal", "and another line"}) {
            auto owner = std::make_unique<QProcess>();
            owner->start(QStringLiteral("xclip"), {"-quiet", "-selection", "clipboard"});
            QVERIFY(owner->waitForStarted(waitMs));
            owner->write(text);
            owner->closeWriteChannel();
            m_clipboardOwners.push_back(std::move(owner));
            const QString expected = QStringLiteral("%1 stored now").arg(++copied);
            QVERIFY2(advanceUntil(f, [&] { return page->countLabels().subtitle().text() == expected; }),
                     qPrintable(page->countLabels().subtitle().text()));
        }

        QTest::mouseClick(&page->clearButton(), Qt::LeftButton);
        QCOMPARE(page->countLabels().subtitle().text(), QStringLiteral("0 stored now"));
    }

    void theRecorderTakesAKeyTypedOnTheServer()
    {
        SettingsViewFixture f;
        f.settings().quickNoteHotkeyKeyCode = 40;
        f.settings().quickNoteHotkeyModifiers = 0x40000;
        f.settings().quickNoteHotkey = "\u2303 K";
        SettingsView& view = f.make(SettingsSection::quicknote);
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        auto* page = qobject_cast<QuickNotePage*>(view.page(SettingsSection::quicknote));
        QTest::mouseClick(&page->recordButton(), Qt::LeftButton);
        QVERIFY(view.recorder().isRecording());

        xdotool({"key", "a"}); // no modifier: refused, recording goes on
        QTRY_VERIFY_WITH_TIMEOUT(view.toast().message().has_value(), waitMs);
        QVERIFY(view.recorder().isRecording());

        xdotool({"key", "alt+space"});
        QTRY_VERIFY_WITH_TIMEOUT(!view.recorder().isRecording(), waitMs);
        QCOMPARE(f.settings().quickNoteHotkeyKeyCode(), 49);
        QCOMPARE(f.settings().quickNoteHotkeyModifiers(), 0x80000);
        QCOMPARE(f.settings().quickNoteHotkey(), QStringLiteral("\u2325 Space"));
        QCOMPARE(page->pill().shownText(), QStringLiteral("\u2325 Space"));
    }
};

int main(int argc, char* argv[])
{
    QTemporaryDir openboxConfig;
    PrivateXServer server;
    if (!server.start() || !server.startWindowManager(writeQuietOpenboxConfig(openboxConfig).toStdString())) {
        qWarning("could not start Xvfb with openbox");
        return 1;
    }
    // The helpers started by the tests (xclip, xdotool, xprop) meet this server too.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestSettingsViewX11 tests;
    return QTest::qExec(&tests, argc, argv);
}
#include "tst_settingsview_x11.moc"
