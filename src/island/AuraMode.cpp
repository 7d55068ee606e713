/*
 * Maps each aura mode to the colours its glow is filled with, leading edge first; a mode given one
 * colour gets a plain fill.
 */
#include "island/AuraMode.h"

#include "paint/Colors.h"

QList<QColor> auraColors(AuraMode mode)
{
    switch (mode) {
    case AuraMode::music:
        return {colorFromHex(QStringLiteral("#FF3D9A")), colorFromHex(QStringLiteral("#A24BFF")),
                colorFromHex(QStringLiteral("#3DC9FF"))};
    case AuraMode::thermal:
        return {colorFromHex(QStringLiteral("#FF5E3A")), colorFromHex(QStringLiteral("#FF2D55"))};
    case AuraMode::build:
        return {colorFromHex(QStringLiteral("#2BFF88")), colorFromHex(QStringLiteral("#34FFD6"))};
    case AuraMode::message:
        // A violet that reads well against the cyan it leads into.
        return {colorFromHex(QStringLiteral("#7B61FF")), colorFromHex(QStringLiteral("#4DD0FF"))};
    // Idle, and any value outside the listed cases, leaves the switch and gets the single grey
    // below.
    case AuraMode::idle:
        break;
    }
    // A 60 % grey at 0.8 opacity.
    return {QColor::fromRgbF(0.6f, 0.6f, 0.6f, 0.8f)};
}
