#pragma once

#include "platform/KeyGrabber.h"
#include "platform/KeyModifierTable.h"

#include <QString>
#include <Qt>

#include <cstdint>
#include <optional>

/// Stored shortcuts keep the original platform's virtual key codes (positional: 49 is the space
/// bar wherever the layout puts its letters) and modifier-flag bits. The key table here translates
/// the codes to and from X keycodes (Linux evdev codes + 8); the modifier bits follow the one
/// modifier table (`platform/KeyModifierTable.h`) that the X key grabber reads too.
namespace MacKeyTranslation {

inline constexpr quint64 kShift = keyModifierRow(KeyModifier::shift).storedFlag;
inline constexpr quint64 kControl = keyModifierRow(KeyModifier::control).storedFlag;
inline constexpr quint64 kOption = keyModifierRow(KeyModifier::alt).storedFlag;
inline constexpr quint64 kCommand = keyModifierRow(KeyModifier::super).storedFlag;
/// The modifier bits a shortcut may hold.
inline constexpr quint64 kModifierMask = kShift | kControl | kOption | kCommand;

/// The X keycode of a stored key code; absent for keys this table does not know.
std::optional<uint8_t> x11Keycode(uint16_t macKeyCode);
/// The stored key code of an X keycode; absent for keys the original platform has no code for.
std::optional<uint16_t> macKeyCode(uint8_t x11Keycode);

/// True for a key that types a character: the main block's letters, digits and punctuation,
/// Return, Tab and Space, and the keypad's digits, operators and Enter. Function, navigation and
/// editing keys (Escape, Delete, arrows, Home…) type none.
bool typesCharacter(uint16_t macKeyCode);

/// Option is Alt (Mod1), Command is Super (Mod4); bits outside the modifier mask are ignored.
KeyModifiers keyModifiers(quint64 macFlags);
quint64 macFlags(KeyModifiers modifiers);
/// Qt reports Super as Meta on X11.
quint64 macFlags(Qt::KeyboardModifiers modifiers);

} // namespace MacKeyTranslation
