/*
 * Tests HotkeyController against a FakeKeyGrabber, together with the MacKeyTranslation tables and
 * ShortcutText formatting it relies on. A shortcut is stored as a Mac-style key code plus modifier
 * flags; the controller translates it to an X keycode and modifiers and asks the grabber for a
 * global grab, which start, stop, setKeyCode, setModifiers and pauseGlobalGrab add, replace or
 * drop. Fixture ties one fake grabber to one controller and counts onTrigger calls, while sendKey
 * feeds synthetic window key events to check that the controller swallows a matching key in the
 * program's own windows and passes the rest on.
 */
#include "controllers/HotkeyController.h"
#include "controllers/MacKeyTranslation.h"
#include "controllers/ShortcutText.h"
#include "platform/fake/FakeKeyGrabber.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <set>

namespace {
using namespace MacKeyTranslation;

// X keycodes for Space and K, each the evdev code plus 8 (57 + 8 = 65, 37 + 8 = 45), used to build
// the combinations the fake grabber expects.
constexpr uint8_t kXSpace = 65; // evdev 57
constexpr uint8_t kXK = 45;     // evdev 37

/// Counts the key presses that reach it.
class KeyTarget : public QWidget {
public:
    // Counts only presses that got past the controller, so a swallowed match leaves it unchanged.
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++presses; }
};

// Members are built in declaration order, so grabber exists before hotkey is constructed with it.
struct Fixture {
    FakeKeyGrabber grabber;
    HotkeyController hotkey{grabber};
    int triggers = 0;
    Fixture()
    {
        // The callback captures this, so triggers counts calls into this Fixture object.
        hotkey.onTrigger = [this] { ++triggers; };
    }
};

/// A key press of one of our windows as X delivers it: the X keycode is the native scan code.
bool sendKey(QWidget& target, uint8_t x11Keycode, Qt::Key key, Qt::KeyboardModifiers modifiers,
             bool autoRepeat = false, QEvent::Type type = QEvent::KeyPress)
{
    // The X keycode goes in as the native scan code; KeyEvent::from reads that code, and an event
    // without it yields no KeyEvent.
    QKeyEvent event(type, key, modifiers, x11Keycode, 0, 0, QString(), autoRepeat);
    // A QKeyEvent starts out accepted, so it is ignored first; otherwise a widget that never
    // touched it would still report it as accepted.
    event.ignore();
    const bool handled = QApplication::sendEvent(&target, &event);
    // True only when some handler accepted the event; for a ShortcutOverride that means the
    // controller claimed the combination.
    return handled && event.isAccepted();
}
} // namespace

// Lets addColumn and QFETCH store KeyModifiers values in test data rows.
Q_DECLARE_METATYPE(KeyModifiers)

class TestHotkeyController : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a Mac key code with its X keycode, checked in both directions by the next
    // test.
    void keyTranslationBothWays_data()
    {
        QTest::addColumn<int>("macKeyCode");
        QTest::addColumn<int>("x11Keycode");
        QTest::newRow("Space") << 49 << 65;
        QTest::newRow("K") << 40 << 45;
        QTest::newRow("A") << 0 << 38;
        QTest::newRow("Return") << 36 << 36;
        QTest::newRow("Tab") << 48 << 23;
        QTest::newRow("Delete") << 51 << 22;
        QTest::newRow("Esc") << 53 << 9;
        QTest::newRow("1") << 18 << 10;
        QTest::newRow("F1") << 122 << 67;
        QTest::newRow("F12") << 111 << 96;
        QTest::newRow("Left") << 123 << 113;
        QTest::newRow("keypad Enter") << 76 << 104;
    }
    void keyTranslationBothWays()
    {
        QFETCH(int, macKeyCode);
        QFETCH(int, x11Keycode);
        // Comparing optionals makes a missing mapping fail instead of comparing an unset value.
        QCOMPARE(MacKeyTranslation::x11Keycode(uint16_t(macKeyCode)), std::optional<uint8_t>(uint8_t(x11Keycode)));
        QCOMPARE(MacKeyTranslation::macKeyCode(uint8_t(x11Keycode)), std::optional<uint16_t>(uint16_t(macKeyCode)));
    }

    // Walks all 65536 Mac codes; every code with an X keycode must map back to itself and to a
    // keycode no other code uses.
    void keyTranslationIsOneToOne()
    {
        std::set<int> seen;
        int known = 0;
        for (int mac = 0; mac <= 0xFFFF; ++mac) {
            const auto x11 = x11Keycode(uint16_t(mac));
            if (!x11)
                continue;
            ++known;
            // A second insert of the same X keycode would mean two Mac codes share it, and the
            // reverse lookup could return only one of them.
            QVERIFY2(seen.insert(*x11).second, qPrintable(QString("X keycode %1 used twice").arg(*x11)));
            QCOMPARE(MacKeyTranslation::macKeyCode(*x11), std::optional<uint16_t>(uint16_t(mac)));
        }
        // Keeps an empty or truncated table from passing the uniqueness loop trivially.
        QVERIFY(known > 100);
        QVERIFY(!x11Keycode(52)); // no key at that code
        QVERIFY(!MacKeyTranslation::macKeyCode(0));
        QVERIFY(!MacKeyTranslation::macKeyCode(7));
    }

    void modifierTranslationBothWays_data()
    {
        QTest::addColumn<quint64>("flags");
        QTest::addColumn<KeyModifiers>("modifiers");
        // The four single-modifier rows OR together into the all-four row: 0x80000 | 0x100000 |
        // 0x40000 | 0x20000 = 0x1E0000.
        QTest::newRow("Option is Alt") << quint64(0x80000) << KeyModifiers(KeyModifier::alt);
        QTest::newRow("Command is Super") << quint64(0x100000) << KeyModifiers(KeyModifier::super);
        QTest::newRow("Control") << quint64(0x40000) << KeyModifiers(KeyModifier::control);
        QTest::newRow("Shift") << quint64(0x20000) << KeyModifiers(KeyModifier::shift);
        QTest::newRow("all four") << quint64(0x1E0000)
                                  << (KeyModifier::alt | KeyModifier::super | KeyModifier::control | KeyModifier::shift);
        QTest::newRow("none") << quint64(0) << KeyModifiers();
    }
    void modifierTranslationBothWays()
    {
        QFETCH(quint64, flags);
        QFETCH(KeyModifiers, modifiers);
        QCOMPARE(keyModifiers(flags), modifiers);
        QCOMPARE(macFlags(modifiers), flags);
        // Caps Lock and the function key are no part of a shortcut.
        QCOMPARE(keyModifiers(flags | 0x10000 | 0x800000), modifiers);
    }

    void defaultShortcutIsAltSpace()
    {
        FakeKeyGrabber grabber;
        HotkeyController hotkey(grabber);
        // The default is the Space code from the table above with the Option flag; start grabs it
        // as X keycode 65 with alt, and no other combination.
        QCOMPARE(hotkey.keyCode(), uint16_t(49));
        QCOMPARE(hotkey.modifiers(), quint64(0x80000));
        hotkey.start();
        QVERIFY(grabber.isGrabbed(KeyCombination::fromKeycode(kXSpace, KeyModifier::alt)));
        QCOMPARE(grabber.activeGrabs(), 1);
    }

    // Modifiers must match exactly (an extra Shift fails), bits outside the four modifiers are
    // ignored, and stored modifiers of 0 match nothing even against an event with none.
    void matchRule_data()
    {
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<quint64>("modifiers");
        QTest::addColumn<int>("eventKey");
        QTest::addColumn<quint64>("eventFlags");
        QTest::addColumn<bool>("matches");
        QTest::newRow("option-space") << 49 << quint64(kOption) << 49 << quint64(kOption) << true;
        QTest::newRow("option-shift-space") << 49 << quint64(kOption) << 49 << quint64(kOption | kShift) << false;
        QTest::newRow("caps lock on") << 49 << quint64(kOption) << 49 << quint64(kOption | 0x10000) << true;
        QTest::newRow("space alone") << 49 << quint64(kOption) << 49 << quint64(0) << false;
        QTest::newRow("other key") << 49 << quint64(kOption) << 40 << quint64(kOption) << false;
        QTest::newRow("modifiers 0 never match") << 49 << quint64(0) << 49 << quint64(0) << false;
        QTest::newRow("command-K") << 40 << quint64(kCommand) << 40 << quint64(kCommand) << true;
        QTest::newRow("option-space after change") << 40 << quint64(kCommand) << 49 << quint64(kOption) << false;
    }
    void matchRule()
    {
        QFETCH(int, keyCode);
        QFETCH(quint64, modifiers);
        QFETCH(int, eventKey);
        QFETCH(quint64, eventFlags);
        QFETCH(bool, matches);
        FakeKeyGrabber grabber;
        HotkeyController hotkey(grabber);
        hotkey.setKeyCode(uint16_t(keyCode));
        hotkey.setModifiers(modifiers);
        QCOMPARE(hotkey.matches(KeyEvent{uint16_t(eventKey), eventFlags, {}, false}), matches);
        // Whether the event is a repeat never changes the outcome.
        QCOMPARE(hotkey.matches(KeyEvent{uint16_t(eventKey), eventFlags, {}, true}), matches); // repeats too
    }

    // Some codes get fixed names whatever their characters; otherwise the characters are
    // upper-cased with full case mapping (ß gives SS), and empty characters give "Key" and the
    // code.
    void keyNames_data()
    {
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<QString>("characters");
        QTest::addColumn<QString>("name");
        QTest::newRow("A") << 0 << "a" << "A";
        QTest::newRow("Return whatever its characters") << 36 << "\r" << "Return";
        QTest::newRow("Tab") << 48 << "\t" << "Tab";
        QTest::newRow("Space") << 49 << " " << "Space";
        QTest::newRow("Delete") << 51 << "" << "Delete";
        QTest::newRow("Esc") << 53 << "" << "Esc";
        QTest::newRow("no characters") << 105 << "" << "Key 105";
        QTest::newRow("sharp s upper-cases fully") << 27 << "ß" << "SS";
        QTest::newRow("non-Latin") << 12 << "й" << "Й";
    }
    void keyNames()
    {
        QFETCH(int, keyCode);
        QFETCH(QString, characters);
        QFETCH(QString, name);
        QCOMPARE(HotkeyController::hotkeyKeyName(KeyEvent{uint16_t(keyCode), 0, characters, false}), name);
    }

    // Symbols always appear in the order Control, Option, Shift, Command whatever the bit order,
    // followed by a space and the key name; without modifiers only the name is shown.
    void displayStrings_data()
    {
        QTest::addColumn<quint64>("modifiers");
        QTest::addColumn<QString>("keyName");
        QTest::addColumn<QString>("text");
        QTest::newRow("default") << quint64(kOption) << "Space" << QString::fromUtf8("⌥ Space");
        QTest::newRow("fixed order") << quint64(kCommand | kOption | kControl) << "K" << QString::fromUtf8("⌃⌥⌘ K");
        QTest::newRow("all") << quint64(0x1E0000) << "A" << QString::fromUtf8("⌃⌥⇧⌘ A");
        QTest::newRow("none") << quint64(0) << "Esc" << "Esc";
        QTest::newRow("other bits ignored") << quint64(0x10000 | kShift) << "1" << QString::fromUtf8("⇧ 1");
    }
    void displayStrings()
    {
        QFETCH(quint64, modifiers);
        QFETCH(QString, keyName);
        QFETCH(QString, text);
        QCOMPARE(HotkeyController::hotkeyDisplayString(modifiers, keyName), text);
    }

    // Stored Mac-style text is rewritten with desktop names; a "Key N" name goes through the Mac
    // code N, so 123, the Left row of the translation table, becomes Left, while text not in the
    // symbols-space-key form comes back unchanged.
    void shownWithLinuxKeyNames_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("default") << QString::fromUtf8("⌥ Space") << "Alt+Space";
        QTest::newRow("all four in the desktop's order")
            << QString::fromUtf8("⌃⌥⇧⌘ K") << "Ctrl+Alt+Shift+Super+K";
        QTest::newRow("symbols out of order") << QString::fromUtf8("⌘⌃ A") << "Ctrl+Super+A";
        QTest::newRow("the key left of the backslash") << QString::fromUtf8("⌥ Delete") << "Alt+Backspace";
        QTest::newRow("a key without characters") << QString::fromUtf8("⇧ Key 123") << "Shift+Left";
        QTest::newRow("a function key") << QString::fromUtf8("⌃ Key 96") << "Ctrl+F5";
        QTest::newRow("a code with no name") << QString::fromUtf8("⌘ Key 105") << "Super+Key 105";
        QTest::newRow("no modifier: as stored") << "Esc" << "Esc";
        QTest::newRow("symbols without a key") << QString::fromUtf8("⌥ ") << QString::fromUtf8("⌥ ");
        QTest::newRow("another form") << QString::fromUtf8("<b>⌘</b> K") << QString::fromUtf8("<b>⌘</b> K");
    }
    void shownWithLinuxKeyNames()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(ShortcutText::withLinuxNames(stored), shown);
    }

    void globalGrabTriggersOncePerPressAndRepeat()
    {
        // For the total of 4 to hold, the first press gives one trigger and the second call, with
        // a count of 2, gives three.
        Fixture f;
        f.hotkey.start();
        f.hotkey.start(); // a second start changes nothing
        QCOMPARE(f.grabber.activeGrabs(), 1);
        QVERIFY(f.hotkey.hasGlobalGrab());
        QVERIFY(f.grabber.press(KeyCombination::fromKeycode(kXSpace, KeyModifier::alt)));
        QVERIFY(f.grabber.press(KeyCombination::fromKeycode(kXSpace, KeyModifier::alt), 2));
        QCOMPARE(f.triggers, 4);
        // Alt+Shift+Space is not grabbed, so the fake reports the press as undelivered and no
        // trigger fires.
        QVERIFY(!f.grabber.press(KeyCombination::fromKeycode(kXSpace, KeyModifier::alt | KeyModifier::shift)));
        QCOMPARE(f.triggers, 4);
    }

    void changingTheShortcutRegrabsWithoutRestart()
    {
        Fixture f;
        f.hotkey.start();
        // Each setter regrabs at once while started, dropping the previous combination so only one
        // grab is ever held.
        f.hotkey.setKeyCode(40);
        f.hotkey.setModifiers(kCommand);
        QVERIFY(!f.grabber.isGrabbed(KeyCombination::fromKeycode(kXSpace, KeyModifier::alt)));
        QVERIFY(f.grabber.press(KeyCombination::fromKeycode(kXK, KeyModifier::super)));
        QCOMPARE(f.triggers, 1);
        QCOMPARE(f.grabber.activeGrabs(), 1);

        f.hotkey.setModifiers(0); // never matches, so nothing is taken from other programs
        QCOMPARE(f.grabber.activeGrabs(), 0);
        f.hotkey.setModifiers(kControl);
        // Code 52 has no X keycode (see keyTranslationIsOneToOne), so even valid modifiers produce
        // no grab.
        f.hotkey.setKeyCode(52); // no such key here
        QCOMPARE(f.grabber.activeGrabs(), 0);
        QVERIFY(!f.hotkey.hasGlobalGrab());
    }

    void aShortcutHeldElsewhereLeavesTheGrabInertUntilChanged()
    {
        Fixture f;
        // With the grab refused, the controller holds nothing; changing the modifiers retries with
        // Ctrl+Alt+Space, which is free.
        f.grabber.holdElsewhere(KeyCombination::fromKeycode(kXSpace, KeyModifier::alt)); // the window menu
        f.hotkey.start();
        QVERIFY(!f.hotkey.hasGlobalGrab());
        QVERIFY(!f.grabber.press(KeyCombination::fromKeycode(kXSpace, KeyModifier::alt)));
        QCOMPARE(f.triggers, 0);
        f.hotkey.setModifiers(kControl | kOption);
        QVERIFY(f.hotkey.hasGlobalGrab());
        QVERIFY(f.grabber.press(KeyCombination::fromKeycode(kXSpace, KeyModifier::alt | KeyModifier::control)));
        QCOMPARE(f.triggers, 1);
    }

    void stopReleasesTheGrab()
    {
        Fixture f;
        f.hotkey.start();
        f.hotkey.stop();
        QCOMPARE(f.grabber.activeGrabs(), 0);
        f.hotkey.setKeyCode(40); // a change while stopped grabs nothing
        QCOMPARE(f.grabber.activeGrabs(), 0);
        f.hotkey.start();
        QVERIFY(f.grabber.isGrabbed(KeyCombination::fromKeycode(kXK, KeyModifier::alt)));
    }

    void aPauseLetsGoOfTheGrabUntilTheLastOneEnds()
    {
        Fixture f;
        f.hotkey.start();
        // Pauses nest: the grab returns only when every Subscription has been reset, and with
        // whatever combination is set at that moment.
        Subscription outer = f.hotkey.pauseGlobalGrab();
        Subscription inner = f.hotkey.pauseGlobalGrab();
        QCOMPARE(f.grabber.activeGrabs(), 0);
        QVERIFY(!f.hotkey.hasGlobalGrab());
        QVERIFY(!f.grabber.press(KeyCombination::fromKeycode(kXSpace, KeyModifier::alt))); // it reaches the focus
        f.hotkey.setKeyCode(40); // changed meanwhile: nothing is grabbed yet
        f.hotkey.setModifiers(kCommand);
        QCOMPARE(f.grabber.activeGrabs(), 0);
        inner.reset();
        QCOMPARE(f.grabber.activeGrabs(), 0);

        outer.reset(); // the combination now in force
        QCOMPARE(f.grabber.activeGrabs(), 1);
        QVERIFY(f.grabber.press(KeyCombination::fromKeycode(kXK, KeyModifier::super)));
        QCOMPARE(f.triggers, 1);

        // Ending a pause after a stop grabs nothing.
        Subscription late = f.hotkey.pauseGlobalGrab();
        f.hotkey.stop();
        late.reset();
        QCOMPARE(f.grabber.activeGrabs(), 0);
    }

    void aStoredShiftOnlyShortcutIsStillGrabbed()
    {
        // The recorder no longer takes such a combination, but one stored earlier keeps working.
        Fixture f;
        // Mac code 0 is A, which the translation rows map to X keycode 38.
        f.hotkey.setKeyCode(0); // A
        f.hotkey.setModifiers(kShift);
        f.hotkey.start();
        QVERIFY(f.grabber.press(KeyCombination::fromKeycode(38, KeyModifier::shift)));
        QCOMPARE(f.triggers, 1);
    }

    // The ShortcutOverride is accepted for a match so the window does not use it as a shortcut;
    // the press itself fires the trigger and never reaches keyPressEvent.
    void ownWindowsSwallowAMatchAndPassTheRest()
    {
        Fixture f;
        f.grabber.holdElsewhere(KeyCombination::fromKeycode(kXSpace, KeyModifier::alt));
        KeyTarget window;
        f.hotkey.start();

        QVERIFY(sendKey(window, kXSpace, Qt::Key_Space, Qt::AltModifier, false, QEvent::ShortcutOverride));
        QCOMPARE(f.triggers, 0); // claiming the combination is not a press
        sendKey(window, kXSpace, Qt::Key_Space, Qt::AltModifier);
        sendKey(window, kXSpace, Qt::Key_Space, Qt::AltModifier, true);
        QCOMPARE(f.triggers, 2);
        QCOMPARE(window.presses, 0);

        // Extra Shift, no modifier and a different key each reach the window, giving three
        // presses.
        sendKey(window, kXSpace, Qt::Key_Space, Qt::AltModifier | Qt::ShiftModifier);
        sendKey(window, kXSpace, Qt::Key_Space, Qt::NoModifier);
        sendKey(window, kXK, Qt::Key_K, Qt::AltModifier);
        QVERIFY(!sendKey(window, kXK, Qt::Key_K, Qt::AltModifier, false, QEvent::ShortcutOverride));
        QCOMPARE(window.presses, 3);
        QCOMPARE(f.triggers, 2);

        // Swallowing depends on the match alone, not on a callback being set.
        f.hotkey.onTrigger = nullptr; // swallowed also without a callback
        sendKey(window, kXSpace, Qt::Key_Space, Qt::AltModifier);
        QCOMPARE(window.presses, 3);

        // Once stopped, the controller stops claiming the combination and it reaches the window.
        f.hotkey.stop();
        sendKey(window, kXSpace, Qt::Key_Space, Qt::AltModifier);
        QCOMPARE(window.presses, 4);
    }

    void keyEventOfAWindowKeyPress()
    {
        // Built as X delivers it: scan code 45 and autorepeat set; from maps Control to kControl,
        // Meta to kCommand and the text to charactersIgnoringModifiers.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier | Qt::MetaModifier, kXK, 0, 0, "k", true);
        const auto key = KeyEvent::from(press);
        QVERIFY(key);
        QCOMPARE(key->keyCode, uint16_t(40));
        QCOMPARE(key->modifierFlags, quint64(kControl | kCommand));
        QCOMPARE(key->charactersIgnoringModifiers, QString("k"));
        QVERIFY(key->isRepeat);
        QVERIFY(!KeyEvent::from(QKeyEvent(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier))); // no native code
    }
};

// QTEST_MAIN creates a QApplication, which the widgets and sendEvent calls need.
QTEST_MAIN(TestHotkeyController)
#include "tst_hotkeycontroller.moc"
