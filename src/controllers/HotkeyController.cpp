/*
 * Fires `onTrigger` for one key combination, seen system-wide through a `KeyGrabber` grab and
 * inside this program through an application-wide event filter. `regrab` is the only place the
 * grab is dropped and taken again. Every setter that changes the combination, `start`, and the
 * release of the last pause handle all go through it, so a held grab always covers the current key
 * code and modifiers. `stop`, which the destructor also calls, drops both the grab and the filter.
 * `KeyEvent::from` puts Qt key presses into stored key-code terms for `matches` to compare.
 */
#include "controllers/HotkeyController.h"

#include "controllers/MacKeyTranslation.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

#include <utility>

namespace {
constexpr quint32 kFirstSpecialKey = 0x01000000; // Qt::Key values from here on name no character
}

// The native scan code is taken as an X11 keycode: 0, anything above 255, and keycodes with no
// stored key code are refused.
std::optional<KeyEvent> KeyEvent::from(const QKeyEvent& event)
{
    const quint32 scanCode = event.nativeScanCode();
    if (scanCode == 0 || scanCode > 255)
        return std::nullopt;
    const auto code = MacKeyTranslation::macKeyCode(static_cast<uint8_t>(scanCode));
    if (!code)
        return std::nullopt;
    KeyEvent key;
    key.keyCode = *code;
    key.modifierFlags = MacKeyTranslation::macFlags(event.modifiers());
    // Qt::Key values below this bound are code points, so one becomes a lowercase string
    // (Qt::Key_A, 0x41, gives "a"); special keys leave the text empty.
    const auto qtKey = static_cast<quint32>(event.key());
    if (qtKey > 0 && qtKey < kFirstSpecialKey)
        key.charactersIgnoringModifiers = QString::fromUcs4(reinterpret_cast<const char32_t*>(&qtKey), 1).toLower();
    key.isRepeat = event.isAutoRepeat();
    return key;
}

HotkeyController::HotkeyController(KeyGrabber& grabber, QObject* parent) : QObject(parent), m_grabber(grabber) {}

HotkeyController::~HotkeyController() { stop(); }

void HotkeyController::setKeyCode(uint16_t keyCode)
{
    // The grab is retaken only on a real change, so setting the same value keeps a held grab.
    const bool changed = keyCode != m_keyCode;
    m_keyCode = keyCode;
    if (changed)
        regrab();
}

void HotkeyController::setModifiers(quint64 modifiers)
{
    const bool changed = modifiers != m_modifiers;
    m_modifiers = modifiers;
    if (changed)
        regrab();
}

void HotkeyController::setGlobalGrabWanted(bool wanted)
{
    if (std::exchange(m_grabWanted, wanted) != wanted)
        regrab();
}

void HotkeyController::start()
{
    if (m_started)
        return;
    // Set before `regrab`, which returns early while not started.
    m_started = true;
    regrab();
    if (auto* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

void HotkeyController::stop()
{
    if (!m_started)
        return;
    m_started = false;
    m_grab.reset();
    if (auto* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool HotkeyController::matches(const KeyEvent& event) const
{
    // Only bits inside `kModifierMask` are compared, so extra event flags do not block a match.
    return event.keyCode == m_keyCode && (event.modifierFlags & MacKeyTranslation::kModifierMask) == m_modifiers
           && m_modifiers != 0;
}

Subscription HotkeyController::pauseGlobalGrab()
{
    // Pauses nest: only the first drops the grab, and only the release that brings the count back
    // to 0 takes it again. The QPointer makes a handle released after the controller is gone do
    // nothing.
    if (m_pauses++ == 0)
        m_grab.reset();
    return Subscription([self = QPointer<HotkeyController>(this)] {
        if (self && --self->m_pauses == 0)
            self->regrab();
    });
}

void HotkeyController::regrab()
{
    // Dropped first so that every early return leaves no grab of an older combination behind.
    m_grab.reset();
    if (!m_started || !m_grabWanted || m_pauses > 0)
        return;
    // A combination without modifiers never matches; grabbing a bare key would take it from
    // every program.
    const auto keycode = MacKeyTranslation::x11Keycode(m_keyCode);
    if (m_modifiers == 0 || !keycode)
        return;
    const auto combination =
        KeyCombination::fromKeycode(*keycode, MacKeyTranslation::keyModifiers(m_modifiers));
    QPointer<HotkeyController> self(this);
    // Refused (the window manager may hold it): the shortcut then works in our own windows only.
    m_grab = m_grabber.grab({combination}, [self](int) {
        if (self)
            self->trigger();
    });
}

void HotkeyController::trigger()
{
    if (onTrigger)
        onTrigger();
}

bool HotkeyController::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    const auto key = KeyEvent::from(*static_cast<QKeyEvent*>(event));
    if (!key || !matches(*key))
        return QObject::eventFilter(watched, event);
    // ShortcutOverride arrives before KeyPress; both must be caught or a window shortcut could
    // take the combination.
    if (type == QEvent::ShortcutOverride) {
        // Claim the combination so no shortcut of a window takes it; the key press follows.
        event->accept();
        return true;
    }
    trigger();
    return true;
}

QString HotkeyController::hotkeyKeyName(const KeyEvent& event)
{
    switch (event.keyCode) {
    case 36:
        return QStringLiteral("Return");
    case 48:
        return QStringLiteral("Tab");
    case 49:
        return QStringLiteral("Space");
    case 51:
        return QStringLiteral("Delete");
    case 53:
        return QStringLiteral("Esc");
    default:
        break;
    }
    // QString::toUpper is locale-independent and applies full mappings ("ß" gives "SS").
    const QString upper = event.charactersIgnoringModifiers.toUpper();
    if (!upper.isEmpty())
        return upper;
    // A key with neither a fixed name nor a character, such as key code 96 with empty text, gives
    // "Key 96".
    return QStringLiteral("Key ") + QString::number(event.keyCode);
}

QString HotkeyController::hotkeyDisplayString(quint64 modifiers, const QString& keyName)
{
    QString text;
    if (modifiers & MacKeyTranslation::kControl)
        text += QStringLiteral("⌃");
    if (modifiers & MacKeyTranslation::kOption)
        text += QStringLiteral("⌥");
    if (modifiers & MacKeyTranslation::kShift)
        text += QStringLiteral("⇧");
    if (modifiers & MacKeyTranslation::kCommand)
        text += QStringLiteral("⌘");
    // Symbols keep a fixed order (Control, Option, Shift, Command): Control+Shift with "A" gives
    // "⌃⇧ A", and no modifiers gives just "A".
    if (!text.isEmpty())
        text += u' ';
    return text + keyName;
}
