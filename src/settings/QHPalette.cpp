/*
 * Builds the light and dark palettes as function-local statics, each built once on its first call
 * and returned by reference. A caller can therefore keep that reference for the life of the
 * program.
 */
#include "settings/QHPalette.h"

#include "paint/Colors.h"

const QHPalette& QHPalette::light()
{
    // The values follow the struct's field order, `pageBg` through `orange`, because this is
    // aggregate initialisation: reordering or inserting a field would silently shift every colour
    // after it.
    static const QHPalette palette{
        colorFromHex(QStringLiteral("#F2F2F4")), white(), colorFromHex(QStringLiteral("#E6E6E9")),
        colorFromHex(QStringLiteral("#1D1D1F")), colorFromHex(QStringLiteral("#86868B")),
        colorFromHex(QStringLiteral("#AEAEB2")), black(0.08), black(0.05), black(0.09),
        colorFromHex(QStringLiteral("#34C759")), colorFromHex(QStringLiteral("#FF3B30")),
        colorFromHex(QStringLiteral("#FF9500")),
    };
    return palette;
}

const QHPalette& QHPalette::dark()
{
    // Same field order as `light()`; translucent white overlays take the place of the light
    // palette's black ones.
    static const QHPalette palette{
        colorFromHex(QStringLiteral("#1C1C1E")), colorFromHex(QStringLiteral("#2C2C2E")),
        colorFromHex(QStringLiteral("#252527")), colorFromHex(QStringLiteral("#F5F5F7")),
        colorFromHex(QStringLiteral("#98989D")), colorFromHex(QStringLiteral("#636366")), white(0.09), white(0.07),
        white(0.10), colorFromHex(QStringLiteral("#30D158")), colorFromHex(QStringLiteral("#FF453A")),
        colorFromHex(QStringLiteral("#FF9F0A")),
    };
    return palette;
}
