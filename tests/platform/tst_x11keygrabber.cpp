/*
 * Exercises X11KeyGrabber and MediaKeyTap on a private Xvfb server, pressing keys with xdotool.
 * OtherClient is a second X connection that serves three roles: a focused window counting the key
 * events that reach it, a rival grab holder, and a checker that probes whether a key is still
 * grabbed. initTestCase gives each media keysym a keycode before any test runs. The tests check
 * these behaviours: a grab takes its keys whatever lock modifiers are on, and a grab is all or
 * nothing. Releasing either the grab or the grabber frees every key, one combination cannot be
 * grabbed twice, and a handler may release its own grab.
 */
#include "controllers/MediaKeyTap.h"
#include "platform/linux/X11AccessibilityTrust.h"
#include "platform/linux/X11KeyGrabber.h"
#include "support/PrivateXServer.h"
#include "support/Xdotool.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace {

// X keysyms for the media keys. keysymName gives the names xdotool uses for them.
constexpr uint32_t raiseVolume = 0x1008FF13;
constexpr uint32_t lowerVolume = 0x1008FF11;
constexpr uint32_t muteVolume = 0x1008FF12;
constexpr uint32_t brightnessUp = 0x1008FF02;
constexpr uint32_t brightnessDown = 0x1008FF03;
constexpr uint32_t spaceKeysym = 0x20;

// Order matters: grab callbacks receive an index into this list, so raise volume is 0 and mute is
// 4.
const QList<uint32_t> mediaKeysyms{raiseVolume, lowerVolume, brightnessUp, brightnessDown, muteVolume};

// Keeps mediaKeysyms order, so callback indexes match positions in that list.
QList<KeyCombination> mediaCombinations()
{
    QList<KeyCombination> combinations;
    for (uint32_t keysym : mediaKeysyms)
        combinations.append(KeyCombination::fromKeysym(keysym));
    return combinations;
}

/// Another X client: it owns a focused window and can grab keys of its own.
class OtherClient {
public:
    OtherClient()
    {
        // A null display name makes xcb use the DISPLAY environment variable, and only the first
        // screen is used.
        m_xcb = xcb_connect(nullptr, nullptr);
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_xcb)).data;
        m_symbols = xcb_key_symbols_alloc(m_xcb);
    }
    ~OtherClient()
    {
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_xcb);
    }

    bool ok() const { return !xcb_connection_has_error(m_xcb); }

    xcb_keycode_t keycodeOf(uint32_t keysym)
    {
        // xcb returns a malloc'd list, which is freed here. Only its first keycode is used, and 0
        // stands for none.
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
        const xcb_keycode_t code = codes ? codes[0] : 0;
        free(codes);
        return code;
    }

    /// Puts `keysym` on an unused keycode when the server's keymap lacks it.
    bool ensureKeysym(uint32_t keysym)
    {
        if (keycodeOf(keysym))
            return true;
        const xcb_setup_t* setup = xcb_get_setup(m_xcb);
        // Scans down from the highest keycode for one with no symbol in its first column, then
        // maps the keysym there as that keycode's only symbol.
        for (int code = setup->max_keycode; code >= setup->min_keycode; --code) {
            xcb_keysym_t current = xcb_key_symbols_get_keysym(m_symbols, xcb_keycode_t(code), 0);
            if (current != XCB_NO_SYMBOL)
                continue;
            // Waits for the mapping change to complete before the symbol table is rebuilt.
            xcb_request_check(m_xcb, xcb_change_keyboard_mapping_checked(m_xcb, 1, xcb_keycode_t(code), 1, &keysym));
            // The old table caches the previous mapping, so it is rebuilt before the keysym is
            // looked up again.
            xcb_key_symbols_free(m_symbols);
            m_symbols = xcb_key_symbols_alloc(m_xcb);
            return keycodeOf(keysym) != 0;
        }
        // No unused keycode is left, so the keysym cannot be placed.
        return false;
    }

    void showFocusedWindow()
    {
        m_window = xcb_generate_id(m_xcb);
        // The window selects key presses and releases, so keys nobody grabbed are delivered to it.
        const uint32_t values[] = {XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE};
        xcb_create_window(m_xcb, XCB_COPY_FROM_PARENT, m_window, m_screen->root, 0, 0, 200, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual, XCB_CW_EVENT_MASK, values);
        xcb_map_window(m_xcb, m_window);
        // Waits so that focus is set before the test presses any keys.
        xcb_request_check(m_xcb, xcb_set_input_focus_checked(m_xcb, XCB_INPUT_FOCUS_POINTER_ROOT, m_window,
                                                            XCB_CURRENT_TIME));
    }

    /// Key presses and releases of `keycode` that reached the focused window so far.
    int keyEventsFor(xcb_keycode_t keycode)
    {
        // The GetInputFocus reply follows every event the server sent earlier, so the poll loop
        // below sees all of them.
        free(xcb_get_input_focus_reply(m_xcb, xcb_get_input_focus(m_xcb), nullptr)); // round trip
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_xcb)) {
            // Masking 0x80 drops the flag that marks sent events, so both kinds count.
            const uint8_t type = event->response_type & ~0x80;
            if ((type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) &&
                reinterpret_cast<xcb_key_press_event_t*>(event)->detail == keycode)
                ++m_seen[keycode];
            free(event);
        }
        // Counts add up across calls. One xdotool key gives a press and a release, which is 2.
        return m_seen.value(keycode);
    }

    bool grab(xcb_keycode_t keycode, uint16_t modifiers)
    {
        // A checked grab on the root window, so a clash with another client's grab comes back as
        // an error.
        xcb_generic_error_t* error = xcb_request_check(
            m_xcb, xcb_grab_key_checked(m_xcb, 0, m_screen->root, modifiers, keycode, XCB_GRAB_MODE_ASYNC,
                                        XCB_GRAB_MODE_ASYNC));
        free(error);
        return !error;
    }

    /// True when nobody holds any combination of `keycode`: a grab with any modifiers conflicts
    /// with every grab of that key another client holds.
    bool keyIsFree(xcb_keycode_t keycode)
    {
        // The local bool hides free(), which is why the call below uses ::free.
        const bool free = grab(keycode, XCB_MOD_MASK_ANY);
        // Waits for the ungrab: requests of different connections are not ordered, so a grab
        // made next through another connection could otherwise still meet this one.
        if (free)
            ::free(xcb_request_check(m_xcb, xcb_ungrab_key_checked(m_xcb, keycode, m_screen->root, XCB_MOD_MASK_ANY)));
        return free;
    }

private:
    xcb_connection_t* m_xcb = nullptr;
    xcb_screen_t* m_screen = nullptr;
    xcb_key_symbols_t* m_symbols = nullptr;
    xcb_window_t m_window = XCB_NONE;
    QHash<xcb_keycode_t, int> m_seen;
};



QString keysymName(uint32_t keysym)
{
    switch (keysym) {
    case raiseVolume: return "XF86AudioRaiseVolume";
    case lowerVolume: return "XF86AudioLowerVolume";
    case muteVolume: return "XF86AudioMute";
    case brightnessUp: return "XF86MonBrightnessUp";
    case brightnessDown: return "XF86MonBrightnessDown";
    default: return {};
    }
}

} // namespace

class X11KeyGrabberTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Both tools must be on PATH, and each failure names the one that is missing.
        QVERIFY2(!QStandardPaths::findExecutable("Xvfb").isEmpty(), "Xvfb is missing");
        QVERIFY2(!QStandardPaths::findExecutable("xdotool").isEmpty(), "xdotool is missing");
        QVERIFY2(m_server.start("640x480x24"), "Xvfb did not start");
        OtherClient setup;
        QVERIFY(setup.ok());
        // Every media keysym needs a keycode before the grab tests, and a failure names the
        // keysym.
        for (uint32_t keysym : mediaKeysyms)
            QVERIFY2(setup.ensureKeysym(keysym), qPrintable(keysymName(keysym)));
    }

    void pressReachesTheGrabOnceAndNoOtherClient_data()
    {
        QTest::addColumn<uint32_t>("keysym");
        QTest::addColumn<QString>("lock");
        for (uint32_t keysym : mediaKeysyms) {
            // Each keysym is tried plain and with Caps Lock. Num Lock is tried once, on mute.
            QTest::addRow("%s", qPrintable(keysymName(keysym))) << keysym << QString();
            QTest::addRow("%s with Caps Lock", qPrintable(keysymName(keysym))) << keysym << QString("Caps_Lock");
        }
        QTest::addRow("mute with Num Lock") << muteVolume << QString("Num_Lock");
    }
    void pressReachesTheGrabOnceAndNoOtherClient()
    {
        QFETCH(uint32_t, keysym);
        QFETCH(QString, lock);
        OtherClient focused;
        focused.showFocusedWindow();
        X11KeyGrabber grabber;
        QList<int> presses;
        auto grab = grabber.grab(mediaCombinations(), [&](int index) { presses.append(index); });
        QVERIFY(grab);

        // The lock key is pressed again afterwards to toggle it off, so the next row starts with
        // no lock on.
        if (!lock.isEmpty())
            xdotool({"key", lock});
        xdotool({"key", keysymName(keysym)});
        if (!lock.isEmpty())
            xdotool({"key", lock});

        // Exactly one callback with the key's index. The grab must match despite a lock modifier,
        // and a press with its release reports once.
        QTRY_COMPARE(presses, QList<int>{int(mediaKeysyms.indexOf(keysym))});
        // The grabbed key never reaches the focused window.
        QCOMPARE(focused.keyEventsFor(focused.keycodeOf(keysym)), 0);

        // Keys nobody grabbed still reach the focused window.
        xdotool({"key", "a"});
        QTRY_COMPARE(focused.keyEventsFor(focused.keycodeOf('a')), 2);
        QCOMPARE(presses.size(), 1);
    }

    void heldKeyIsReportedOncePerRepeat()
    {
        X11KeyGrabber grabber;
        QList<int> presses;
        auto grab = grabber.grab(mediaCombinations(), [&](int index) { presses.append(index); });
        QVERIFY(grab);
        xdotool({"keydown", "XF86AudioRaiseVolume"});
        // Auto-repeat while the key is held must bring at least three reports, with up to 10 s
        // allowed.
        QTRY_VERIFY_WITH_TIMEOUT(presses.size() >= 3, 10000);
        xdotool({"keyup", "XF86AudioRaiseVolume"});
        // Events arrive in order: once the mute press is in, the release before it was read too.
        xdotool({"key", "XF86AudioMute"});
        // Mute is index 4, and every report before it is index 0, so the key-up added none.
        QTRY_COMPARE(presses.last(), 4);
        QCOMPARE(presses.count(0), presses.size() - 1);
    }

    void keyHeldElsewhereRefusesTheWholeGrab_data()
    {
        QTest::addColumn<uint16_t>("heldModifiers");
        QTest::newRow("plain") << uint16_t(0);
        QTest::newRow("only with Caps Lock") << uint16_t(XCB_MOD_MASK_LOCK);
    }
    void keyHeldElsewhereRefusesTheWholeGrab()
    {
        QFETCH(uint16_t, heldModifiers);
        OtherClient holder;
        // The rival holds mute alone, with either no modifiers or only Caps Lock.
        QVERIFY(holder.grab(holder.keycodeOf(muteVolume), heldModifiers));
        X11KeyGrabber grabber;
        bool called = false;
        // One key out of five being taken refuses the whole grab, and no callback runs.
        QVERIFY(!grabber.grab(mediaCombinations(), [&](int) { called = true; }));

        OtherClient checker;
        // The other four keys must be free, so nothing the refused grab took is left behind.
        for (uint32_t keysym : {raiseVolume, lowerVolume, brightnessUp, brightnessDown})
            QVERIFY2(checker.keyIsFree(checker.keycodeOf(keysym)), qPrintable(keysymName(keysym)));
        // The other client's grab is left in place.
        QVERIFY(!checker.keyIsFree(checker.keycodeOf(muteVolume)));
        QVERIFY(!called);
    }

    void releasingFreesEveryKey()
    {
        OtherClient checker;
        auto grabber = std::make_unique<X11KeyGrabber>();
        auto grab = grabber->grab(mediaCombinations(), [](int) {});
        QVERIFY(grab);
        // While the grab is held, another client cannot grab the key.
        QVERIFY(!checker.keyIsFree(checker.keycodeOf(raiseVolume)));
        grab.reset();
        // The release reaches the server in its own time: another client sees it soon after.
        for (uint32_t keysym : mediaKeysyms)
            QTRY_VERIFY(checker.keyIsFree(checker.keycodeOf(keysym)));

        // The grabber going first releases too, and the grab it leaves behind holds nothing.
        grab = grabber->grab(mediaCombinations(), [](int) {});
        QVERIFY(grab);
        grabber.reset();
        for (uint32_t keysym : mediaKeysyms)
            QTRY_VERIFY(checker.keyIsFree(checker.keycodeOf(keysym)));
        grab.reset();
    }

    void combinationWithModifiersAndOverlappingGrabs()
    {
        OtherClient focused;
        focused.showFocusedWindow();
        X11KeyGrabber grabber;
        int hotkey = 0;
        const KeyCombination altSpace = KeyCombination::fromKeysym(spaceKeysym, KeyModifier::alt);
        // Alt+Space, built from the space keysym.
        auto hotkeyGrab = grabber.grab({altSpace}, [&](int) { ++hotkey; });
        QVERIFY(hotkeyGrab);
        // One program never holds one combination twice.
        QVERIFY(!grabber.grab({altSpace}, [](int) {}));
        auto media = grabber.grab(mediaCombinations(), [](int) {});
        QVERIFY(media);

        xdotool({"key", "alt+space"});
        QTRY_COMPARE(hotkey, 1);
        xdotool({"key", "space"}); // plain space is not the combination and passes
        xdotool({"key", "ctrl+alt+space"});
        // Plain space and Ctrl+Alt+Space each reach the window as a press and a release, 4 events,
        // since only Alt+Space is grabbed.
        QTRY_COMPARE(focused.keyEventsFor(focused.keycodeOf(spaceKeysym)), 4);
        QCOMPARE(hotkey, 1);

        // The same key named by its keycode is the same grab.
        const auto keycode = focused.keycodeOf(spaceKeysym);
        // The same key and modifier given by keycode clash with the keysym grab already held.
        QVERIFY(!grabber.grab({KeyCombination::fromKeycode(keycode, KeyModifier::alt)}, [](int) {}));
        hotkeyGrab.reset();
        // Once the keysym grab is released, the keycode form succeeds, and its handler adds 10, so
        // hotkey reaches 11.
        auto byCode = grabber.grab({KeyCombination::fromKeycode(keycode, KeyModifier::alt)}, [&](int) { hotkey += 10; });
        QVERIFY(byCode);
        xdotool({"key", "alt+space"});
        QTRY_COMPARE(hotkey, 11);
    }

    void unknownKeysAndMissingServerRefuse()
    {
        X11KeyGrabber grabber;
        QVERIFY(grabber.isConnected());
        // An empty list, and the keysym and keycode the test expects to be unusable, are each
        // refused even while connected.
        QVERIFY(!grabber.grab({}, [](int) {}));
        QVERIFY(!grabber.grab({KeyCombination::fromKeysym(0x1008FFFE)}, [](int) {}));
        QVERIFY(!grabber.grab({KeyCombination::fromKeycode(3)}, [](int) {}));

        // A display with no server: the grabber reports not connected and refuses everything.
        X11KeyGrabber nowhere(":4711");
        QVERIFY(!nowhere.isConnected());
        QVERIFY(!nowhere.grab(mediaCombinations(), [](int) {}));
    }

    void mediaKeyTapOverTheServer()
    {
        OtherClient focused;
        focused.showFocusedWindow();
        X11KeyGrabber grabber;
        X11AccessibilityTrust trust;
        MediaKeyTap tap(&grabber, &trust);
        QList<MediaKey> keys;
        tap.onKey = [&](MediaKey key) { keys.append(key); };
        QVERIFY(trust.isTrusted());
        tap.installTap();
        QVERIFY(tap.isInstalled());
        xdotool({"key", "XF86MonBrightnessUp", "XF86AudioLowerVolume", "XF86AudioMute"});
        // Keys arrive as MediaKey values in the order pressed, and the grabbed mute does not reach
        // the window.
        QTRY_COMPARE(keys, (QList<MediaKey>{MediaKey::brightnessUp, MediaKey::volumeDown, MediaKey::mute}));
        QCOMPARE(focused.keyEventsFor(focused.keycodeOf(muteVolume)), 0);

        // After stop(), mute reaches the window as a press and a release, and no new key is
        // reported.
        tap.stop();
        xdotool({"key", "XF86AudioMute"});
        QTRY_COMPARE(focused.keyEventsFor(focused.keycodeOf(muteVolume)), 2);
        QCOMPARE(keys.size(), 3);
    }

    void handlerMayReleaseItsOwnGrab()
    {
        OtherClient checker;
        X11KeyGrabber grabber;
        std::unique_ptr<KeyGrab> grab;
        int calls = 0;
        // The handler destroys the grab that is calling it, and the grabber must cope.
        grab = grabber.grab(mediaCombinations(), [&](int) {
            ++calls;
            grab.reset();
        });
        QVERIFY(grab);
        // Mute is pressed twice, but only the first press is reported, since the grab is gone by
        // the second.
        xdotool({"key", "XF86AudioMute", "XF86AudioMute"});
        QTRY_COMPARE(calls, 1);
        QVERIFY(checker.keyIsFree(checker.keycodeOf(muteVolume)));
    }

private:
    // One Xvfb server for all tests, started in initTestCase.
    PrivateXServer m_server;
};

QTEST_GUILESS_MAIN(X11KeyGrabberTest)
#include "tst_x11keygrabber.moc"
