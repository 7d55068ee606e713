#pragma once

#include "controllers/LiveActivity.h"

#include <QSizeF>

/// What the island shows over its state, the volume and brightness indicator and the banners: the
/// size the island takes for each and how long each stays, in points and seconds. The model sizes
/// and times the island by these; the views lay their content out in them.
namespace IslandOverlays {

inline constexpr QSizeF hudSize{288, 70};
/// The indicator stays this long after the last key.
inline constexpr double hudHold = 1.4;
/// After the launch banner, every other banner is dropped for this long.
inline constexpr double launchWindow = 3.2;

constexpr QSizeF bannerSize(LiveActivity::Case type)
{
    switch (type) {
    case LiveActivity::Case::device:
        return {322, 92};
    case LiveActivity::Case::charging:
        return {290, 86};
    case LiveActivity::Case::launch:
        return {300, 96};
    case LiveActivity::Case::lock:
    case LiveActivity::Case::unlock:
        break;
    }
    return {270, 86};
}

/// How long a banner stays once shown.
constexpr double bannerHold(LiveActivity::Case type)
{
    switch (type) {
    case LiveActivity::Case::device:
        return 4.2;
    case LiveActivity::Case::launch:
        return 3.0;
    case LiveActivity::Case::charging:
    case LiveActivity::Case::lock:
    case LiveActivity::Case::unlock:
        break;
    }
    return 2.6;
}

} // namespace IslandOverlays
