#pragma once

#include "platform/KeyGrabber.h"

#include <QString>
#include <Qt>

#include <cstdint>
#include <optional>

/// Stored shortcuts keep the original platform's virtual key codes (positional: 49 is the space
/// bar wherever the layout puts its letters) and modifier-flag bits. This table translates them
/// to and from this machine's keys: X keycodes (Linux evdev codes + 8) and X modifier masks.
namespace MacKeyTranslation {

inline constexpr quint64 kShift = 0x20000;
inline constexpr quint64 kControl = 0x40000;
inline constexpr quint64 kOption = 0x80000;
inline constexpr quint64 kCommand = 0x100000;
/// The modifier bits a shortcut may hold.
inline constexpr quint64 kModifierMask = 0x1E0000;

/// The X keycode of a stored key code; absent for keys this table does not know.
std::optional<uint8_t> x11Keycode(uint16_t macKeyCode);
/// The stored key code of an X keycode; absent for keys the original platform has no code for.
std::optional<uint16_t> macKeyCode(uint8_t x11Keycode);

/// Option is Alt (Mod1), Command is Super (Mod4); bits outside the modifier mask are ignored.
KeyModifiers keyModifiers(quint64 macFlags);
quint64 macFlags(KeyModifiers modifiers);
/// Qt reports Super as Meta on X11.
quint64 macFlags(Qt::KeyboardModifiers modifiers);

} // namespace MacKeyTranslation
