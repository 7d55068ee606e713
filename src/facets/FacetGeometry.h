#pragma once

#include "controls/LabelButton.h"
#include "core/Animation.h"

/// Sizes, spacings and motions of the facet row, the facets and the drop zones, in points
/// (logical pixels). Colours and texts stay with the view that shows them.
namespace FacetGeometry {

/// The spacing an HStack leaves between its items when the layout names none.
inline constexpr double defaultSpacing = 8;
/// A disabled button draws at this fraction of its opacity.
inline constexpr double disabledOpacity = LabelButton::disabledOpacity;

namespace Row {
inline constexpr double plateRadius = 16;
inline constexpr double verticalPadding = 8;
inline constexpr double horizontalPadding = 4;
inline constexpr double iconSide = 32;
inline constexpr double iconSymbolSize = 15;
inline constexpr double ringWidth = 2;
inline constexpr double iconTitleSpacing = 5;
inline constexpr double titleSize = 10;
/// The space between the tab row and the card, inside the row's hover area.
inline constexpr double cardGap = 9;
inline constexpr Spring selectionSpring{0.36, 0.78, 0};
/// A card arriving grows from, and a card leaving shrinks to, this scale about its top centre.
inline constexpr double cardTransitionScale = 0.97;
/// The caret's offset runs over the island's width less this.
inline constexpr double caretTravelInset = 26;
} // namespace Row

namespace Card {
inline constexpr double top = 14;
inline constexpr double leading = 15;
inline constexpr double bottom = 14;
inline constexpr double trailing = 15;
inline constexpr double radius = 16;
inline constexpr double borderWidth = 0.75;
inline constexpr double caretSide = 12;
inline constexpr double caretRadius = 2;
inline constexpr double caretRise = 3;
/// The tallest a facet's view may be: with the now-playing card at its tallest above it, the card
/// then ends at the bottom of the 720-point panel. Lists longer than that scroll inside the card.
inline constexpr double mostViewHeight = 430;
} // namespace Card

namespace System {
inline constexpr double spacing = 9;
inline constexpr double headerBottomInset = 2;
inline constexpr double ringSide = 68;
inline constexpr double ringLine = 7;
inline constexpr double gaugeLabelSpacing = 5;
inline constexpr double gaugeValueSpacing = 1;
inline constexpr EasedCurve gaugeCurve{EasedCurve::Curve::easeOut, 0.8};
inline constexpr double loadCardSpacing = 6;
inline constexpr double loadCardTop = 10;
inline constexpr double loadCardLeading = 12;
inline constexpr double loadCardBottom = 10;
inline constexpr double loadCardTrailing = 12;
inline constexpr double loadCardRadius = 13;
inline constexpr double sparklineHeight = 38;
inline constexpr double tileSpacing = 8;
inline constexpr double tileInnerSpacing = 4;
inline constexpr double tileTop = 8;
inline constexpr double tileLeading = 10;
inline constexpr double tileBottom = 8;
inline constexpr double tileTrailing = 8;
inline constexpr double tileRadius = 12;
inline constexpr double tileHeaderSpacing = 5;
inline constexpr double tileSymbolSize = 10;
inline constexpr double networkValueSpacing = 2;
inline constexpr double volumesTopInset = 2;
inline constexpr double volumeSpacing = 9;
inline constexpr double volumeRowSpacing = 5;
inline constexpr double volumeNameSpacing = 5;
inline constexpr double volumeSymbolSize = 10;
inline constexpr double volumeMinimumGap = 8;
inline constexpr double barHeight = 7;
inline constexpr double legendSpacing = 14;
inline constexpr double legendItemSpacing = 5;
inline constexpr double legendDot = 7;
/// Gauges stroke outside their 68-point frame by half the line; the view keeps this much room
/// at its sides so the leading and trailing rings are not cut.
inline constexpr double ringOverdraw = 4;
} // namespace System

namespace Clipboard {
inline constexpr double spacing = 8;
inline constexpr double emptyPadding = 22;
inline constexpr double rowSpacing = 2;
inline constexpr double badgeSide = 27;
inline constexpr double badgeRadius = 7;
inline constexpr double rowItemSpacing = 10;
inline constexpr double markMinimumGap = 6;
inline constexpr double rowHorizontalPadding = 9;
inline constexpr double rowVerticalPadding = 8;
inline constexpr double rowRadius = 10;
} // namespace Clipboard

namespace Files {
inline constexpr double spacing = 9;
inline constexpr double clearLeadingPadding = 8;
inline constexpr double labelIconSpacing = LabelButton::symbolTextSpacing;
inline constexpr double emptyPadding = 16;
/// The line that says why a drop was refused, under the header.
inline constexpr double refusalFontSize = 11.5;
inline constexpr const char* refusalColor = "#FF9F0A";
inline constexpr double rowSpacing = 3;
inline constexpr double rowInnerSpacing = 8;
inline constexpr double rowItemSpacing = 10;
inline constexpr double dragAreaHeight = 34;
inline constexpr double thumbnailSide = 28;
inline constexpr double thumbnailRadius = 6;
inline constexpr double nameSizeSpacing = 1;
inline constexpr double copyWidth = 26;
inline constexpr double removeWidth = 22;
inline constexpr double buttonHeight = 30;
inline constexpr double rowHorizontalPadding = 8;
inline constexpr double rowExpandedVerticalPadding = 7;
inline constexpr double rowRadius = 10;
inline constexpr double previewHeight = 150;
inline constexpr double previewRadius = 8;
inline constexpr double previewIconPadding = 30;
inline constexpr Spring expandSpring{0.34, 0.82, 0};
} // namespace Files

namespace Note {
inline constexpr double spacing = 8;
inline constexpr double bottomPadding = 6;
inline constexpr double saveLeadingPadding = 8;
inline constexpr double editorHeight = 54;
inline constexpr double editorPadding = 8;
inline constexpr double editorRadius = 11;
inline constexpr double emptyPadding = 6;
inline constexpr double rowSpacing = 3;
inline constexpr double rowItemSpacing = 9;
inline constexpr double dotSide = 6;
inline constexpr double dotTopPadding = 4;
inline constexpr double ageMinimumGap = 6;
inline constexpr double ageTopPadding = 1;
inline constexpr double deleteTopPadding = -1;
inline constexpr double rowHorizontalPadding = 9;
inline constexpr double rowVerticalPadding = 7;
inline constexpr double rowRadius = 8;
inline constexpr Spring expandSpring{0.32, 0.82, 0};
} // namespace Note

namespace DropZones {
inline constexpr double spacing = 12;
inline constexpr double top = 36;
inline constexpr double leading = 20;
inline constexpr double bottom = 20;
inline constexpr double trailing = 20;
inline constexpr double radius = 16;
inline constexpr double borderWidth = 1.8;
inline constexpr double dash = 5;
inline constexpr double gap = 5;
inline constexpr double symbolSize = 24;
inline constexpr double labelSpacing = 8;
inline constexpr double litScale = 1.03;
inline constexpr Spring litSpring{0.3, 0.72, 0};
} // namespace DropZones

} // namespace FacetGeometry
