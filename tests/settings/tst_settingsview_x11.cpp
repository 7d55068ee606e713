// The settings window against the real parts behind it, on an X server and a message bus of the
// test's own: the title and the functions the window manager sees, the autostart entry on disk,
// the file manager asked over D-Bus, the desktop's colour scheme from a settings portal, the counts
// of a real tray folder and of the real X11 clipboard, a shortcut recorded from a key typed on the
// server (the one grabbed from the whole display included), where the focus goes after the mouse,
// and count sliders stepped with held keys.

#include "SettingsViewFixture.h"

#include "app/SettingsWindowController.h"
#include "controllers/ClipboardController.h"
#include "controllers/HotkeyController.h"
#include "controllers/ShelfController.h"
#include "controllers/ShortcutText.h"
#include "platform/DesktopSettingsApplication.h"
#include "platform/linux/FileManagerRevealer.h"
#include "platform/linux/InotifyFolderWatcher.h"
#include "platform/linux/PortalColorSchemeSource.h"
#include "platform/linux/QClipboardPasteboard.h"
#include "platform/linux/X11KeyGrabber.h"
#include "platform/linux/X11WindowManagerHints.h"
#include "platform/linux/XdgAutostartLoginItemService.h"
#include "settings/ClipboardPage.h"
#include "settings/DialogButton.h"
#include "settings/FileTrayPage.h"
#include "settings/GeneralPage.h"
#include "settings/PermissionRow.h"
#include "settings/PlainButton.h"
#include "settings/SettingsPermissions.h"
#include "settings/QuickNotePage.h"
#include "settings/ResetConfirmation.h"
#include "settings/RowLabels.h"
#include "settings/SettingsDetail.h"
#include "settings/SettingsMetrics.h"
#include "settings/SettingsTheme.h"
#include "settings/SettingsToast.h"
#include "settings/ShortcutPill.h"
#include "settings/ShortcutRecorder.h"
#include "settings/SliderRow.h"
#include "settings/StepSlider.h"
#include "settings/SwitchToggle.h"
#include "settings/TextBlock.h"
#include "support/FakeDBusService.h"
#include "support/FakeSettingsPortal.h"
#include "support/LoadedMachine.h"
#include "support/PrivateDBus.h"
#include "support/PrivateXSession.h"
#include "support/Xdotool.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QProcess>
#include <QScrollArea>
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

/// A click of the real pointer, through the X server, on `at` in `widget` (its middle by default).
void clickWithPointer(QWidget& widget, std::optional<QPoint> at = {})
{
    // Without --sync, which waits for a motion that never comes when the pointer is there already;
    // the server takes the move before the click either way.
    const QPoint global = widget.mapToGlobal(at.value_or(widget.rect().center()));
    xdotool({"mousemove", QString::number(global.x()), QString::number(global.y()), "click", "1"});
}

/// Notes the key releases the program receives, to know that a key typed on the server has been
/// handled before looking at what it did.
class KeyReleaseWatch : public QObject {
public:
    explicit KeyReleaseWatch(int key) : m_key(key) { qApp->installEventFilter(this); }
    bool seen() const { return m_seen; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == m_key
            && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
            m_seen = true;
        return false;
    }

private:
    int m_key;
    bool m_seen = false;
};

/// Types `keys` (xdotool's names) on the server and waits until the program has had the release
/// of `lastKey`.
bool typeAndWait(const QStringList& keys, int lastKey)
{
    KeyReleaseWatch watch(lastKey);
    QStringList arguments{"key"};
    arguments << keys;
    xdotool(arguments);
    return QTest::qWaitFor([&] { return watch.seen(); }, waitMs);
}

/// Waits until every key typed so far has reached the program (a Shift typed after them arrives
/// last), then lets the slider's wait for a repeat of a released key run out.
bool keysSettled(SettingsViewFixture& f)
{
    if (!typeAndWait({"shift"}, Qt::Key_Shift))
        return false;
    f.scheduler.advance(StepSlider::keyRepeatGrace);
    return true;
}

/// A key held down on the server until `release` (or the end of the test, whatever fails before):
/// a key left down would go on repeating into the next test.
class HeldKey {
public:
    explicit HeldKey(const QString& key) : m_key(key)
    {
        QProcess::execute(QStringLiteral("xdotool"), {"keydown", m_key});
    }
    ~HeldKey() { release(); }
    void release()
    {
        if (!std::exchange(m_held, false))
            return;
        QProcess::execute(QStringLiteral("xdotool"), {"keyup", m_key});
    }

private:
    QString m_key;
    bool m_held = true;
};

/// Whether the keyboard focus, wherever it is, shows nothing: the window looks the same with it as
/// without it. The focus is put back as it was (without a ring, which is what is asserted).
bool focusShowsNothing(QWidget& view)
{
    QPointer<QWidget> focused = QApplication::focusWidget();
    const QImage with = view.grab().toImage();
    if (focused)
        focused->clearFocus();
    const QImage without = view.grab().toImage();
    if (focused)
        focused->setFocus(Qt::OtherFocusReason);
    return with == without;
}

/// The whole number a count slider's value text shows ("12 items").
qint64 shownCount(const SliderRow& row) { return row.valueText().section(u' ', 0, 0).toLongLong(); }

/// Shows `view`'s window active, as a user working in it has it.
bool activate(QWidget& view)
{
    view.activateWindow();
    return QTest::qWaitForWindowActive(&view);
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
        QVERIFY(QTest::qWaitForWindowExposed(window, LoadedMachine::waitMs));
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
        QCOMPARE(page->pill().shownText(), QStringLiteral("Alt+Space"));
    }

    // ---- The focus after the mouse -----------------------------------------------------------

    void closingTheResetConfirmationGivesTheFocusBack_data()
    {
        QTest::addColumn<QString>("closeWith");
        QTest::newRow("a click on the backdrop") << "backdrop";
        QTest::newRow("Cancel") << "cancelReset";
        QTest::newRow("Reset") << "confirmReset";
    }
    void closingTheResetConfirmationGivesTheFocusBack()
    {
        QFETCH(QString, closeWith);
        QTemporaryDir config;
        XdgAutostartLoginItemService loginItems(QStringLiteral("/usr/bin/quillhaven"), config.path());
        SettingsViewFixture f;
        f.loginItems = &loginItems;
        SettingsView& view = f.make(SettingsSection::general);
        QVERIFY(activate(view));
        auto* page = qobject_cast<GeneralPage*>(view.page(SettingsSection::general));
        QWidget& resetRow = page->resetRow();
        view.detail().scrollArea().ensureWidgetVisible(&resetRow);

        clickWithPointer(resetRow);
        QTRY_VERIFY_WITH_TIMEOUT(view.confirmReset(), waitMs);
        if (closeWith == "backdrop")
            clickWithPointer(view.resetConfirmation(), QPoint(20, 20));
        else
            clickWithPointer(*view.resetConfirmation().findChild<DialogButton*>(closeWith));
        QTRY_VERIFY_WITH_TIMEOUT(!view.confirmReset(), waitMs);

        // The row that opened it has the focus again, as the click left it: without a ring.
        QCOMPARE(QApplication::focusWidget(), &resetRow);
        QVERIFY(focusShowsNothing(view));
        // Space acts on that row, as on any button a click left the focus on: it asks again.
        // Nothing else is touched, the login item least of all.
        const int writes = f.defaults.totalWrites();
        QVERIFY(typeAndWait({"space"}, Qt::Key_Space));
        QVERIFY(view.confirmReset());
        QVERIFY(!f.settings().launchAtLogin());
        QVERIFY(!QFile::exists(loginItems.entryPath()));
        QCOMPARE(f.defaults.totalWrites(), writes);
    }

    void closingTheResetConfirmationFromTheKeyboardGivesTheRingBack()
    {
        SettingsViewFixture f;
        SettingsView& view = f.make(SettingsSection::general);
        QVERIFY(activate(view));
        auto* page = qobject_cast<GeneralPage*>(view.page(SettingsSection::general));
        QWidget& resetRow = page->resetRow();
        resetRow.setFocus(Qt::TabFocusReason); // tabbed there

        QVERIFY(typeAndWait({"space"}, Qt::Key_Space));
        QVERIFY(view.confirmReset());
        QVERIFY(typeAndWait({"Tab", "space"}, Qt::Key_Space)); // Cancel
        QVERIFY(!view.confirmReset());
        QCOMPARE(QApplication::focusWidget(), &resetRow);
        QVERIFY(!focusShowsNothing(view));
    }

    void aButtonThatGoesAwayLeavesTheFocusOnItsPage_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Clear now (disabled by its click)") << "clearClipboard";
        QTest::newRow("Clear (disabled by its click)") << "clearTray";
        QTest::newRow("Request Access (hidden once access is granted)") << "requestAccess";
    }
    void aButtonThatGoesAwayLeavesTheFocusOnItsPage()
    {
        QFETCH(QString, button);
        SettingsViewFixture f;
        f.fakes.accessibilityTrust.setTrusted(false);
        // Space on "Open System Settings…" would start it.
        f.fakes.workspace.install(DesktopSettingsApplication::bundleIdentifier,
                                  "/usr/share/applications/settings.desktop");
        const SettingsSection section = button == "clearClipboard" ? SettingsSection::clipboard
                                        : button == "clearTray"    ? SettingsSection::filetray
                                                                   : SettingsSection::general;
        f.fillTray(1);
        ClipItem clip;
        clip.text = "copied";
        f.model->clipboard().items = QList<ClipItem>{clip, clip};
        SettingsView& view = f.make(section);
        QVERIFY(activate(view));
        QWidget* page = view.page(section);
        PlainButton* pressed = button == "requestAccess"
                                   ? &qobject_cast<GeneralPage*>(page)->accessibilityRow().requestButton()
                                   : page->findChild<PlainButton*>(button);
        QVERIFY(pressed);
        view.detail().scrollArea().ensureWidgetVisible(pressed);

        clickWithPointer(*pressed);
        if (button == "requestAccess") {
            QTRY_COMPARE_WITH_TIMEOUT(f.fakes.accessibilityTrust.requests(), 1, waitMs);
            f.fakes.accessibilityTrust.setTrusted(true);
            view.permissions().refresh(); // as on coming back to the program
        }
        QTRY_VERIFY_WITH_TIMEOUT(!pressed->isEnabled() || !pressed->isVisible(), waitMs);

        QCOMPARE(QApplication::focusWidget(), page);
        QVERIFY(focusShowsNothing(view));
        const int writes = f.defaults.totalWrites();
        QVERIFY(typeAndWait({"space"}, Qt::Key_Space));
        QCOMPARE(f.defaults.totalWrites(), writes);
        QCOMPARE(view.section(), section);
        QVERIFY(f.fakes.workspace.launched.isEmpty());
        QCOMPARE(QApplication::focusWidget(), page);
    }

    void requestAccessHiddenOnComingBackLeavesTheFocusOnItsPage()
    {
        SettingsViewFixture f;
        f.fakes.accessibilityTrust.setTrusted(false);
        f.fakes.workspace.install(DesktopSettingsApplication::bundleIdentifier,
                                  "/usr/share/applications/settings.desktop");
        SettingsView& view = f.make(SettingsSection::general);
        QVERIFY(activate(view));
        auto* page = qobject_cast<GeneralPage*>(view.page(SettingsSection::general));
        PlainButton& request = page->accessibilityRow().requestButton();
        clickWithPointer(request);
        QTRY_COMPARE_WITH_TIMEOUT(f.fakes.accessibilityTrust.requests(), 1, waitMs);

        // The user goes to another program, grants access there and comes back.
        QProcess elsewhere;
        elsewhere.start(QStringLiteral("xmessage"), {"-geometry", "+0+0", "granting access"});
        QVERIFY(elsewhere.waitForStarted(waitMs));
        QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::applicationState() != Qt::ApplicationActive, waitMs);
        f.fakes.accessibilityTrust.setTrusted(true);
        QVERIFY(activate(view));
        QTRY_VERIFY_WITH_TIMEOUT(!request.isVisible(), waitMs);
        elsewhere.kill();
        elsewhere.waitForFinished(waitMs);

        QCOMPARE(QApplication::focusWidget(), page);
        QVERIFY(focusShowsNothing(view));
        const int writes = f.defaults.totalWrites();
        QVERIFY(typeAndWait({"space"}, Qt::Key_Space));
        QCOMPARE(f.defaults.totalWrites(), writes);
        QVERIFY(f.fakes.workspace.launched.isEmpty());
    }

    // ---- Keys on the count sliders ----------------------------------------------------------

    void aHeldKeyStepsACountSliderAndIsTakenWhenLetGo_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::newRow("History size") << "clipboard" << "clipboardHistorySize";
        QTest::newRow("Maximum items") << "filetray" << "fileTrayMaxItems";
    }
    void aHeldKeyStepsACountSliderAndIsTakenWhenLetGo()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        SettingsViewFixture f;
        SettingsView& view = f.make(*settingsSectionFromString(section));
        QVERIFY(activate(view));
        auto* row = f.find<SliderRow>(key);
        auto& setting = key == "fileTrayMaxItems" ? f.settings().fileTrayMaxItems : f.settings().clipboardHistorySize;
        const qint64 before = setting();
        StepSlider& slider = row->slider();
        clickWithPointer(slider, QPoint(int(slider.knobCentre(slider.value())), slider.height() / 2));
        QTRY_VERIFY_WITH_TIMEOUT(slider.hasFocus(), waitMs);
        QCOMPARE(f.defaults.writes(key), 0); // a click on the knob where it stands chooses nothing

        // Held, the key repeats: the text follows every step, the store waits for the release.
        HeldKey right(QStringLiteral("Right"));
        QTRY_VERIFY_WITH_TIMEOUT(shownCount(*row) >= before + 3, waitMs); // repeats come faster than the checks
        QCOMPARE(setting(), before);
        QCOMPARE(f.defaults.writes(key), 0);
        right.release();
        QVERIFY(keysSettled(f));
        QCOMPARE(f.defaults.writes(key), 1);
        QVERIFY(setting() >= before + 3);
        QCOMPARE(row->valueText(), QString::number(setting()) + " items");

        // Home shows the least, End then the most: only what stands when the key is let go counts.
        HeldKey home(QStringLiteral("Home"));
        QTRY_VERIFY_WITH_TIMEOUT(row->valueText() == QString::number(row->range().lower()) + " items", waitMs);
        QCOMPARE(f.defaults.writes(key), 1);
        HeldKey end(QStringLiteral("End"));
        home.release();
        end.release();
        QVERIFY(keysSettled(f));
        QCOMPARE(f.defaults.writes(key), 2);
        QCOMPARE(setting(), static_cast<qint64>(row->range().upper()));
    }

    void aKeyStillHeldIsTakenWhenTheSliderLosesTheFocus()
    {
        SettingsViewFixture f;
        SettingsView& view = f.make(SettingsSection::filetray);
        QVERIFY(activate(view));
        auto* row = f.find<SliderRow>("fileTrayMaxItems");
        StepSlider& slider = row->slider();
        clickWithPointer(slider, QPoint(int(slider.knobCentre(slider.value())), slider.height() / 2));
        QTRY_VERIFY_WITH_TIMEOUT(slider.hasFocus(), waitMs);

        HeldKey left(QStringLiteral("Left"));
        QTRY_VERIFY_WITH_TIMEOUT(shownCount(*row) <= 10, waitMs);
        QWidget other;
        other.resize(200, 100);
        other.show();
        QVERIFY(activate(other)); // the key is still down
        QTRY_COMPARE_WITH_TIMEOUT(f.defaults.writes("fileTrayMaxItems"), 1, waitMs);
        left.release();
        QVERIFY(f.settings().fileTrayMaxItems() <= 10);
    }

    void keysThroughALowMaximumTrashNoTrayFiles()
    {
        SettingsViewFixture f;
        const QString tray = f.fillTray(12);
        SettingsView& view = f.make(SettingsSection::filetray);
        QVERIFY(activate(view));
        StepSlider& slider = f.find<SliderRow>("fileTrayMaxItems")->slider();
        clickWithPointer(slider, QPoint(int(slider.knobCentre(slider.value())), slider.height() / 2));
        QTRY_VERIFY_WITH_TIMEOUT(slider.hasFocus(), waitMs);

        xdotool({"keydown", "Home", "keydown", "End", "keyup", "Home", "keyup", "End"});
        QVERIFY(keysSettled(f));
        QCOMPARE(f.settings().fileTrayMaxItems(), 40);
        QCOMPARE(QDir(tray).entryList(QDir::Files).size(), 12);
    }

    // ---- The shortcut and the grab ----------------------------------------------------------

    void theShortcutInForceCanBeRecordedAndIsGrabbedAgainAfterwards_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("the same shortcut again") << "ctrl+shift+k";
        QTest::newRow("another one") << "ctrl+alt+j";
    }
    void theShortcutInForceCanBeRecordedAndIsGrabbedAgainAfterwards()
    {
        QFETCH(QString, typed);
        X11KeyGrabber grabber;
        SettingsViewFixture f;
        f.customiseServices = [&](IslandServices& services) { services.keyGrabber = &grabber; };
        f.settings().quickNoteHotkeyKeyCode = 40; // K
        f.settings().quickNoteHotkeyModifiers = 0x60000;
        f.settings().quickNoteHotkey = "\u2303\u21E7 K";
        f.environment();
        HotkeyController& hotkey = f.model->quickNoteHotkey();
        int triggers = 0;
        hotkey.onTrigger = [&] { ++triggers; };
        hotkey.start();
        QVERIFY(hotkey.hasGlobalGrab());
        SettingsView& view = f.make(SettingsSection::quicknote);
        QVERIFY(activate(view));
        auto* page = qobject_cast<QuickNotePage*>(view.page(SettingsSection::quicknote));

        clickWithPointer(page->recordButton());
        QTRY_VERIFY_WITH_TIMEOUT(view.recorder().isRecording(), waitMs);
        xdotool({"key", typed});
        QTRY_VERIFY_WITH_TIMEOUT(!view.recorder().isRecording(), waitMs);
        QCOMPARE(triggers, 0);
        QCOMPARE(page->pill().shownText(), ShortcutText::withLinuxNames(f.settings().quickNoteHotkey()));
        QVERIFY(hotkey.hasGlobalGrab());

        // Taken from the whole display again: pressed while another window has the keyboard.
        QWidget other;
        other.resize(200, 100);
        other.show();
        QVERIFY(activate(other));
        xdotool({"key", typed});
        QTRY_COMPARE_WITH_TIMEOUT(triggers, 1, waitMs);
    }

    void shiftAloneWithACharacterKeyIsRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Shift+A") << "shift+a" << true << QString();
        QTest::newRow("Shift+Tab") << "shift+Tab" << true << QString();
        QTest::newRow("Shift+Space") << "shift+space" << true << QString();
        QTest::newRow("Shift+1") << "shift+1" << true << QString();
        QTest::newRow("Shift+Return") << "shift+Return" << true << QString();
        QTest::newRow("Shift+F5") << "shift+F5" << false << QString("\u21E7 Key 96");
        QTest::newRow("Shift+Page Down") << "shift+Next" << false << QString("\u21E7 Key 121");
    }
    void shiftAloneWithACharacterKeyIsRefused()
    {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        QFETCH(QString, shown);
        SettingsViewFixture f;
        SettingsView& view = f.make(SettingsSection::quicknote);
        QVERIFY(activate(view));
        auto* page = qobject_cast<QuickNotePage*>(view.page(SettingsSection::quicknote));
        clickWithPointer(page->recordButton());
        QTRY_VERIFY_WITH_TIMEOUT(view.recorder().isRecording(), waitMs);

        xdotool({"key", typed});
        if (refused) {
            QTRY_COMPARE_WITH_TIMEOUT(view.toast().message().value_or(QString()), ShortcutRecorder::refusal(), waitMs);
            QVERIFY(view.recorder().isRecording());
            QCOMPARE(f.defaults.totalWrites(), 0);
            QCOMPARE(f.settings().quickNoteHotkey(), QStringLiteral("\u2325 Space"));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!view.recorder().isRecording(), waitMs);
            QCOMPARE(f.settings().quickNoteHotkeyModifiers(), 0x20000);
            QCOMPARE(f.settings().quickNoteHotkey(), shown);
        }
    }

    // ---- The window manager -----------------------------------------------------------------

    void theFixedSizeWindowOffersOnlyMoveMinimiseAndClose()
    {
        SettingsViewFixture f;
        X11WindowManagerHints hints;
        SettingsWindowController controller(f.environment());
        controller.windowManagerHints = &hints;
        controller.makeSettingsView = [&](const ViewEnvironment& views) { return new SettingsView(views, f.scheme); };
        controller.show();
        QWidget* window = controller.window();
        QVERIFY(QTest::qWaitForWindowExposed(window, LoadedMachine::waitMs));
        // What openbox offers for it: moving, minimising and closing, nothing that changes its size.
        QString allowed;
        QTRY_VERIFY_WITH_TIMEOUT(
            (allowed = windowProperty(window->winId(), "_NET_WM_ALLOWED_ACTIONS")).contains("_NET_WM_ACTION_CLOSE"),
            waitMs);
        QVERIFY2(allowed.contains("_NET_WM_ACTION_MOVE") && allowed.contains("_NET_WM_ACTION_MINIMIZE"),
                 qPrintable(allowed));
        QVERIFY2(!allowed.contains("MAXIMIZE") && !allowed.contains("RESIZE"), qPrintable(allowed));
        // Motif functions: move (4), minimise (8) and close (32), nothing else.
        QVERIFY(windowProperty(window->winId(), "_MOTIF_WM_HINTS").contains(" = 0x3, 0x2c,"));
        window->close();
    }
};

int main(int argc, char* argv[])
{
    QTemporaryDir openboxConfig;
    // The helpers started by the tests (xclip, xdotool, xprop) meet this server too.
    return runOnPrivateXSession<TestSettingsViewX11>(
        argc, argv, {.windowManager = true, .windowManagerConfig = writeQuietOpenboxConfig(openboxConfig).toStdString()});
}
#include "tst_settingsview_x11.moc"
