#pragma once

#include "controllers/HUDState.h"
#include "controllers/LiveActivity.h"
#include "model/IslandState.h"

#include <optional>

/// What the island shows inside its outline, in order of precedence.
enum class IslandContentKind { hud, activity, dropZones, expanded, collapsed };

/// The expanded content (the card and the facet row) shows while the island is expanded and no
/// live activity is held; a banner hides it while the state stays expanded.
inline bool showsExpandedContent(IslandState state, const std::optional<LiveActivity>& activity)
{
    return state == IslandState::expanded && !activity.has_value();
}

/// The first that applies: the indicator, a banner, the drop zones while a file is dragged over
/// the expanded island, the expanded content, else the collapsed row (idle and peek alike).
inline IslandContentKind contentKind(const std::optional<HUDState>& hud, const std::optional<LiveActivity>& activity,
                                     IslandState state, bool dropTargeted)
{
    if (hud)
        return IslandContentKind::hud;
    if (activity)
        return IslandContentKind::activity;
    if (showsExpandedContent(state, activity))
        return dropTargeted ? IslandContentKind::dropZones : IslandContentKind::expanded;
    return IslandContentKind::collapsed;
}
