#pragma once

#include "core/Subscription.h"
#include "platform/KeyGrabber.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QKeyEvent;

/// A key-down as the hotkey sees it, in the stored shortcut's terms.
struct KeyEvent {
    uint16_t keyCode = 0;   ///< the original platform's virtual key code
    quint64 modifierFlags = 0;
    QString charactersIgnoringModifiers;
    bool isRepeat = false;

    /// A key press of one of this program's windows; absent for keys without a stored key code.
    static std::optional<KeyEvent> from(const QKeyEvent& event);
};

/// Fires `onTrigger` for the quick-note shortcut, pressed in any program. Elsewhere it is seen
/// through a grab of exactly that combination (never by watching every key press); in this
/// program's own windows a matching key-down is swallowed.
class HotkeyController : public QObject {
    Q_OBJECT
public:
    static constexpr uint16_t kDefaultKeyCode = 49;  // Space
    static constexpr quint64 kDefaultModifiers = 0x80000; // Option

    explicit HotkeyController(KeyGrabber& grabber, QObject* parent = nullptr);
    ~HotkeyController() override;

    std::function<void()> onTrigger;

    uint16_t keyCode() const { return m_keyCode; }
    quint64 modifiers() const { return m_modifiers; }
    /// Take effect with the next key press; no restart needed.
    void setKeyCode(uint16_t keyCode);
    void setModifiers(quint64 modifiers);

    /// Installs both monitors; does nothing when already started.
    void start();
    void stop();
    bool isStarted() const { return m_started; }
    /// Whether the combination is to be held system-wide while started (on at first). Off, it is
    /// left to other programs and seen only in this program's windows.
    void setGlobalGrabWanted(bool wanted);
    /// True while the combination is held for this program system-wide. When another program
    /// holds it, or the key does not exist here, the shortcut works only in this program's windows.
    bool hasGlobalGrab() const { return m_grab != nullptr; }
    /// Lets go of the system-wide grab while the handle lives, so the combination reaches the
    /// window that has the focus, this program's own included (where it still matches); the
    /// grab is taken again, for the combination then current, when the last handle is released.
    [[nodiscard]] Subscription pauseGlobalGrab();

    bool matches(const KeyEvent& event) const;

    static QString hotkeyKeyName(const KeyEvent& event);
    static QString hotkeyDisplayString(quint64 modifiers, const QString& keyName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void regrab();
    void trigger();

    KeyGrabber& m_grabber;
    uint16_t m_keyCode = kDefaultKeyCode;
    quint64 m_modifiers = kDefaultModifiers;
    bool m_started = false;
    bool m_grabWanted = true;
    int m_pauses = 0;
    std::unique_ptr<KeyGrab> m_grab;
};
