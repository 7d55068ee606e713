#pragma once

#include "paint/Insets.h"

/// Sizes, spacings and timings of the island's own views (the now-playing card, the outline's
/// reaction flashes, the banners), in points (logical pixels) and seconds. Colours and texts stay
/// with the view that shows them.
namespace IslandGeometry {

/// The now-playing card.
namespace Hero {
// The playing layout.
inline constexpr double paddingTop = 9;
inline constexpr double paddingSide = 11;
inline constexpr double paddingBottom = 8;
inline constexpr double sectionSpacing = 8;
inline constexpr double rowSpacing = 11;
inline constexpr double thumbnailSide = 46;
inline constexpr double thumbnailRadius = 10;
inline constexpr double textSpacing = 1;
inline constexpr double labelSpacing = 6;
inline constexpr double transportSpacing = 3;
inline constexpr double sideSymbolSize = 14;
inline constexpr double sideButtonPadding = 5;
inline constexpr double playSide = 36;
inline constexpr double playSymbolSize = 15;
inline constexpr double scrubberHeight = 14;
inline constexpr double timeSpacing = 4;
inline constexpr double playShadowOpacity = 0.4;
// The empty layout.
inline constexpr double emptyPadding = 11;
inline constexpr double emptySpacing = 12;
inline constexpr double tileSide = 44;
inline constexpr double tileSymbolSize = 18;
inline constexpr double emptyTextSpacing = 2;
inline constexpr double openSide = 34;
inline constexpr double openSymbolSize = 14;
} // namespace Hero

/// The outline's blink and sweep.
namespace Flashes {
inline constexpr double blinkPeak = 0.95;
inline constexpr double blinkRise = 0.08;
inline constexpr double blinkHold = 0.1;
inline constexpr double blinkFall = 0.08;
inline constexpr double blinkRest = 0.08;
inline constexpr double blinkLineWidth = 3;
inline constexpr double blinkHaloWidth = 5;
inline constexpr double blinkHaloBlur = 5;
inline constexpr double blinkHaloOpacity = 0.8;

inline constexpr double sweepRun = 0.6;
inline constexpr double sweepFlareAt = 0.62;
inline constexpr double sweepFlare = 0.42;
inline constexpr double sweepResetAfterFlare = 0.44;
inline constexpr double sweepFlareScale = 1.14;
inline constexpr double sweepLineWidth = 3;
inline constexpr double sweepHaloWidth = 7;
inline constexpr double sweepHaloBlur = 6;
inline constexpr double sweepMiterLimit = 10;
} // namespace Flashes

/// The live-activity banners.
namespace Activity {
inline const Insets standardPadding{34, 18, 12, 18};
inline const Insets launchPadding{34, 20, 12, 18};
inline constexpr double rowSpacing = 13;
inline constexpr double standardTextSpacing = 1;
inline constexpr double launchTextSpacing = 2;
inline constexpr double deviceFrameWidth = 34;
inline constexpr double backedSide = 36;
inline constexpr double iconSide = 44;
/// How close the eye is to a turning device symbol: about the symbol's own size, so the turn
/// reads as a turn and not as a squeeze.
inline constexpr double flipDistance = 34;
inline constexpr double textSlide = 12;
inline constexpr double launchTextRise = 8;
} // namespace Activity

} // namespace IslandGeometry
