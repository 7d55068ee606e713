/*
 * Holds every size, radius, spacing and text size the settings window uses, as compile-time
 * doubles and Insets grouped by the part that uses them. Widgets read them directly. The values
 * handed to Qt layouts go through static_cast<int>, which drops any fraction, so each value used
 * that way in the shown code is a whole number.
 */
#pragma once

#include "paint/Insets.h"

/// The settings window's sizes in one place, in logical pixels (a layout's point).
namespace SettingsMetrics {

// Window and frame.
inline constexpr double windowWidth = 760;
inline constexpr double windowHeight = 620;
// SettingsSidebar takes this as its fixed width and draws its one-pixel border inside it; at
// windowWidth, 760 − 218 = 542 pixels remain beside it.
inline constexpr double sidebarWidth = 218;
inline constexpr Insets sidebarPadding{14, 10, 14, 10};
inline constexpr double sidebarRowSpacing = 3;
inline constexpr Insets sidebarHeaderPadding{4, 6, 14, 6};
inline constexpr double sidebarHeaderSpacing = 10;
// Used as both the width and the height of AppIconView, which paints the window icon across the
// whole square.
inline constexpr double appIconSide = 32;
inline constexpr double appNameSize = 12.5;
inline constexpr double versionSize = 10.5;
inline constexpr Insets sidebarRowPadding{7, 10, 7, 10};
inline constexpr double sidebarRowSpacingInside = 11;
inline constexpr double sidebarSymbolFrame = 20;
inline constexpr double sidebarSymbolSize = 13;
inline constexpr double sidebarTitleSize = 13;
inline constexpr double sidebarRowRadius = 8;
// SettingsDetail turns these into the scrolled column's margins, so the title and every page sit
// inside them and scroll together with the content.
inline constexpr Insets detailPadding{22, 26, 30, 26};
inline constexpr double pageTitleSize = 20;
// Added once, between the page title and the pages, when the detail column is built.
inline constexpr double pageTitleGap = 16;
// SettingsPage puts this between consecutive elements, except between a header and the card right
// after it, which gets headerToCard instead.
inline constexpr double pageSpacing = 18;
/// Between a section header and the card it names.
inline constexpr double headerToCard = 7;

// Cards and rows.
inline constexpr double cardRadius = 11;
// sectionHeader sets the header text to this size, spaces its letters by headerTracking and
// indents it by headerInset on both sides.
inline constexpr double headerSize = 11;
inline constexpr double headerTracking = 0.4;
inline constexpr double headerInset = 4;
inline constexpr double titleSize = 13;
inline constexpr double subtitleSize = 11;
// Also the gap between the two name lines in the sidebar header.
inline constexpr double labelSpacing = 1;
/// The platform's standard spacing between neighbours in a row.
inline constexpr double rowSpacing = 8;
// toggleRow and pickerRow both use this padding through rowLayout.
inline constexpr Insets toggleRowPadding{11, 14, 11, 14};
inline constexpr Insets sliderRowPadding{12, 14, 12, 14};
inline constexpr double sliderRowSpacing = 9;
inline constexpr double valueTextSize = 12.5;
// Cast to int for RowDivider's fixed height, so a fractional value would be cut short: 1.5 would
// become 1.
inline constexpr double dividerHeight = 1;

// Controls.
inline constexpr double switchWidth = 32;
inline constexpr double switchHeight = 18;
inline constexpr double sliderHeight = 20;
inline constexpr double sliderTrackHeight = 4;
inline constexpr double sliderKnob = 18;
inline constexpr double pickerHeight = 22;
inline constexpr double pickerRadius = 6;
inline constexpr double pickerTextSize = 13;
inline constexpr double chipTrackRadius = 8;
inline constexpr double chipTrackPadding = 3;
inline constexpr double chipSpacing = 3;
inline constexpr double chipTextSize = 12;
inline constexpr Insets chipPadding{5, 13, 5, 13};
inline constexpr double chipRadius = 6;
inline constexpr double buttonTextSize = 12;
inline constexpr Insets buttonPadding{6, 11, 6, 11};
inline constexpr double buttonRadius = 7;
inline constexpr double buttonSpacing = 8;
/// A disabled button's label, as the desktop dims it.
inline constexpr double disabledOpacity = 0.4;

// General page.
inline constexpr double permissionTile = 30;
inline constexpr double permissionTileRadius = 8;
inline constexpr double permissionTileFill = 0.16;
inline constexpr double permissionSymbolSize = 14;
inline constexpr double permissionSpacing = 11;
inline constexpr Insets permissionPadding{12, 14, 12, 14};
inline constexpr double badgeSize = 12.5;
inline constexpr double chevronSize = 11;

// Appearance page.
inline constexpr double swatchDiameter = 30;
inline constexpr double swatchRingDiameter = 38;
inline constexpr double swatchRingWidth = 2.5;
inline constexpr double swatchSpacing = 13;
inline constexpr Insets accentPadding{15, 14, 15, 14};
inline constexpr double accentSpacing = 13;
inline constexpr double checkmarkSize = 11;

// Quick Note page.
inline constexpr double pillTextSize = 12.5;
inline constexpr Insets pillPadding{5, 10, 5, 10};
inline constexpr double pillRadius = 7;

// Toast.
inline constexpr double toastDot = 7;
inline constexpr double toastGlowRadius = 4;
inline constexpr double toastTextSize = 13;
inline constexpr double toastSpacing = 9;
inline constexpr Insets toastPadding{11, 18, 11, 18};
inline constexpr double toastRadius = 12;
inline constexpr double toastBottom = 26;
inline constexpr double toastHold = 2.4;
inline constexpr double toastFade = 0.2;

// Reset confirmation.
inline constexpr double dialogWidth = 340;
inline constexpr Insets dialogPadding{22, 22, 18, 22};
inline constexpr double dialogRadius = 14;
inline constexpr double dialogBackdrop = 0.4;
inline constexpr double dialogIconCircle = 46;
inline constexpr double dialogIconFill = 0.14;
inline constexpr double dialogIconSize = 20;
inline constexpr double dialogIconGap = 13;
inline constexpr double dialogTitleSize = 16;
inline constexpr double dialogTextSize = 12.5;
inline constexpr double dialogTextGap = 7;
inline constexpr double dialogButtonsGap = 20;
inline constexpr double dialogButtonSpacing = 10;
inline constexpr double dialogButtonTextSize = 13;
inline constexpr double dialogButtonPadding = 9;
inline constexpr double dialogButtonRadius = 9;

} // namespace SettingsMetrics
