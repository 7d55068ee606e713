#pragma once

#include <QFlags>
#include <QList>

#include <cstdint>
#include <functional>
#include <memory>

/// Modifier keys a grabbed combination requires. Caps Lock and Num Lock are never part of a
/// combination: a grab holds whatever state those two are in.
enum class KeyModifier : uint8_t {
    shift = 0x1,
    control = 0x2,
    alt = 0x4,   ///< Alt (Mod1), the Option key of the stored shortcuts
    super = 0x8, ///< Super (Mod4), the Command key of the stored shortcuts
};
Q_DECLARE_FLAGS(KeyModifiers, KeyModifier)
Q_DECLARE_OPERATORS_FOR_FLAGS(KeyModifiers)

/// One key together with the exact set of modifiers that must be held with it. The key is named
/// either by its X keysym (every physical key producing it is grabbed) or by its X keycode.
struct KeyCombination {
    enum class Kind : uint8_t { keysym, keycode };

    Kind kind = Kind::keysym;
    uint32_t key = 0;
    KeyModifiers modifiers;

    static KeyCombination fromKeysym(uint32_t keysym, KeyModifiers modifiers = {})
    {
        return {Kind::keysym, keysym, modifiers};
    }
    static KeyCombination fromKeycode(uint8_t keycode, KeyModifiers modifiers = {})
    {
        return {Kind::keycode, keycode, modifiers};
    }

    bool operator==(const KeyCombination&) const = default;
};

/// A set of combinations held by this program. Destroying it releases every one of them.
class KeyGrab {
public:
    virtual ~KeyGrab() = default;
};

/// System-wide grabs of a few key combinations. A grabbed combination is taken away from every
/// other program: it reaches only the grab's handler, and its key releases reach nobody.
class KeyGrabber {
public:
    /// Told the position (in the list given to `grab`) of the combination that was pressed.
    /// Called on the main thread, once per key press; a held key that repeats is reported once
    /// per repeat.
    using PressHandler = std::function<void(int index)>;

    virtual ~KeyGrabber() = default;

    /// Grabs every combination of `combinations`, all or none: when another program (or another
    /// grab of this program) already holds any of them, or a key does not exist on this keyboard,
    /// nothing stays grabbed and the answer is null. The handler is called until the returned
    /// grab is destroyed. The grab may outlive the grabber; it then holds nothing.
    [[nodiscard]] virtual std::unique_ptr<KeyGrab> grab(const QList<KeyCombination>& combinations,
                                                        PressHandler onPress) = 0;
};
