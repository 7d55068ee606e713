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

/// The row of `modifier`, looked up while compiling.
consteval KeyModifierBits keyModifierBits(KeyModifier modifier)
{
    for (const KeyModifierBits& row : kKeyModifierTable)
        if (row.modifier == modifier)
            return row;
    throw "every modifier has a row"; // reached only by a table missing one: the build stops
}
