#include "controllers/HotkeyController.h"
#include "controllers/MacKeyTranslation.h"
#include "model/IslandModel.h"
#include "platform/linux/X11KeyGrabber.h"
#include "support/IslandTestServices.h"
#include "support/LoadedMachine.h"
#include "support/PrivateXServer.h"
#include "support/Xdotool.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <xcb/xcb.h>

#include <optional>

namespace {
constexpr uint8_t kXSpace = 65;

/// Another X client that holds Alt+Space, as window managers do for their window menu.
class WindowMenuOwner {
public:
    WindowMenuOwner() : m_xcb(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_xcb)).data->root;
    }
    ~WindowMenuOwner() { xcb_disconnect(m_xcb); }
    bool grabAltSpace()
    {
        xcb_generic_error_t* error = xcb_request_check(
            m_xcb, xcb_grab_key_checked(m_xcb, 0, m_root, XCB_MOD_MASK_1, kXSpace, XCB_GRAB_MODE_ASYNC,
                                        XCB_GRAB_MODE_ASYNC));
        free(error);
        return !error;
    }
    /// Returns once the X server has confirmed the ungrab: a plain flush could let a grab sent
    /// afterwards on another connection reach the server first and find the key still held.
    bool ungrabAltSpace()
    {
        xcb_generic_error_t* error =
            xcb_request_check(m_xcb, xcb_ungrab_key_checked(m_xcb, kXSpace, m_root, XCB_MOD_MASK_1));
        free(error);
        return !error;
    }

private:
    xcb_connection_t* m_xcb;
    xcb_window_t m_root = XCB_NONE;
};
} // namespace

class TestHotkeyX11 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable("Xvfb").isEmpty(), "Xvfb is missing");
        QVERIFY2(!QStandardPaths::findExecutable("xdotool").isEmpty(), "xdotool is missing");
        QVERIFY2(m_server.start("640x480x24"), "Xvfb did not start");
    }

    void theShortcutTriggersOncePerPressWhateverTheLocks()
    {
        X11KeyGrabber grabber;
        HotkeyController hotkey(grabber);
        int triggers = 0;
        hotkey.onTrigger = [&] { ++triggers; };
        hotkey.start();
        QVERIFY(hotkey.hasGlobalGrab());

        xdotool({"key", "alt+space"});
        QTRY_COMPARE(triggers, 1);
        xdotool({"key", "Caps_Lock"});
        xdotool({"key", "alt+space"});
        xdotool({"key", "Caps_Lock"});
        QTRY_COMPARE(triggers, 2);

        xdotool({"key", "shift+alt+space", "space", "alt+k", "super+space"});
        xdotool({"key", "alt+space"}); // seen after the others: they have been handled by then
        QTRY_COMPARE(triggers, 3);
        QTest::qWait(50);
        QCOMPARE(triggers, 3);
    }

    void aShortcutHeldByAnotherClientIsInertUntilAnotherIsSet()
    {
        WindowMenuOwner windowManager;
        QVERIFY(windowManager.grabAltSpace());
        X11KeyGrabber grabber;
        HotkeyController hotkey(grabber);
        int triggers = 0;
        hotkey.onTrigger = [&] { ++triggers; };
        hotkey.start();
        QVERIFY(!hotkey.hasGlobalGrab());
        xdotool({"key", "alt+space"});
        QTest::qWait(100);
        QCOMPARE(triggers, 0);

        hotkey.setKeyCode(40); // K
        QVERIFY(hotkey.hasGlobalGrab());
        xdotool({"key", "alt+k"});
        QTRY_COMPARE(triggers, 1);
    }

    void changingTheKeyCodeRegrabs()
    {
        X11KeyGrabber grabber;
        HotkeyController hotkey(grabber);
        int triggers = 0;
        hotkey.onTrigger = [&] { ++triggers; };
        hotkey.start();
        hotkey.setKeyCode(40);
        hotkey.setModifiers(MacKeyTranslation::kControl | MacKeyTranslation::kCommand);
        xdotool({"key", "alt+space", "ctrl+super+k"});
        QTRY_COMPARE(triggers, 1);
        // The old combination is free again for other programs.
        WindowMenuOwner other;
        QVERIFY(other.grabAltSpace());
    }

    void whileQuickNoteIsOffTheShortcutIsLeftToOthers()
    {
        X11KeyGrabber grabber;
        TestSettings stored;
        VirtualScheduler scheduler;
        IslandTestServices fakes;
        IslandServices services = fakes.services();
        services.keyGrabber = &grabber;
        IslandModel model(stored.settings, scheduler, services);
        model.start();
        QVERIFY(model.quickNoteHotkey().hasGlobalGrab());

        // Off: another program takes the key, and the shortcut does nothing.
        stored.settings.quickNoteEnabled = false;
        QVERIFY(!model.quickNoteHotkey().hasGlobalGrab());
        WindowMenuOwner other;
        // The program lets go on a connection of its own, which the X server may read after ours.
        QTRY_VERIFY_WITH_TIMEOUT(other.grabAltSpace(), LoadedMachine::waitMs);
        // Recording a shortcut meanwhile lets go of nothing and takes nothing.
        model.quickNoteHotkey().pauseGlobalGrab().reset();
        QVERIFY(!model.quickNoteHotkey().hasGlobalGrab());
        QVERIFY(other.ungrabAltSpace());
        QVERIFY(other.grabAltSpace());
        QVERIFY(other.ungrabAltSpace());

        // On again: the shortcut is grabbed and opens a note.
        stored.settings.quickNoteEnabled = true;
        QVERIFY(model.quickNoteHotkey().hasGlobalGrab());
        QVERIFY(!other.grabAltSpace());
        xdotool({"key", "alt+space"});
        QTRY_COMPARE(model.state(), IslandState::expanded);
        QCOMPARE(model.requestedFacet(), std::optional<IslandFacet>(IslandFacet::note));
        model.stop();
    }

private:
    PrivateXServer m_server;
};

QTEST_GUILESS_MAIN(TestHotkeyX11)
#include "tst_hotkeyx11.moc"
