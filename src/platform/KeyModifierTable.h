#pragma once

#include "platform/KeyGrabber.h"

#include <QtGlobal>
#include <Qt>

#include <cstdint>

/// Each modifier a key combination may require, with the bit that stands for it in every
/// vocabulary the program meets: the stored shortcuts' flags (the original platform's values,
/// kept so stored settings stay as they are), Qt's key-event modifiers (Qt reports Super as
/// Meta on X11), and the X server's modifier masks (Alt is Mod1, Super is Mod4).
struct KeyModifierBits {
    KeyModifier modifier;
    quint64 storedFlag;
    Qt::KeyboardModifier qt;
    uint16_t x11Mask;
};

inline constexpr KeyModifierBits kKeyModifierTable[] = {
    {KeyModifier::shift, 0x20000, Qt::ShiftModifier, 0x01},     // Shift; X ShiftMask
    {KeyModifier::control, 0x40000, Qt::ControlModifier, 0x04}, // Control; X ControlMask
    {KeyModifier::alt, 0x80000, Qt::AltModifier, 0x08},         // Option; X Mod1Mask
    {KeyModifier::super, 0x100000, Qt::MetaModifier, 0x40},     // Command; X Mod4Mask
};

/// The bits of one column (`&KeyModifierBits::x11Mask`, say) that stand for `modifiers`.
template <typename Bits>
constexpr Bits keyModifierBits(KeyModifiers modifiers, Bits KeyModifierBits::*column)
{
    Bits bits{};
    for (const KeyModifierBits& row : kKeyModifierTable)
        if (modifiers & row.modifier)
            bits |= row.*column;
    return bits;
}

/// The modifiers whose bits `value` holds in one column; bits of no modifier are ignored.
template <typename Value, typename Bits>
constexpr KeyModifiers keyModifiersIn(Value value, Bits KeyModifierBits::*column)
{
    KeyModifiers modifiers;
    for (const KeyModifierBits& row : kKeyModifierTable)
        if (value & row.*column)
            modifiers |= row.modifier;
    return modifiers;
}

/// The row of `modifier`, looked up while compiling.
consteval KeyModifierBits keyModifierRow(KeyModifier modifier)
{
    for (const KeyModifierBits& row : kKeyModifierTable)
        if (row.modifier == modifier)
            return row;
    throw "every modifier has a row"; // reached only by a table missing one: the build stops
}
