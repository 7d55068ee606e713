#pragma once

#include "controllers/LiveActivity.h"
#include "island/AuraMode.h"
#include "model/IslandState.h"

#include <QSizeF>

#include <optional>

/// What the aura is decided from.
struct AuraInputs {
    IslandState state = IslandState::idle;
    std::optional<LiveActivity> activity;
    /// The island's size for the present state (its target, not the size mid-animation).
    QSizeF islandSize;
    bool playing = false;
    /// The processor temperature in °C a sensor measured within the last few seconds; none
    /// otherwise (a placeholder that merely drifts, or an old reading, decides nothing).
    std::optional<int> cpuTemp;
};

/// How the aura is drawn: its mode, the outer glow's size and blur (σ, points), whether it pulses
/// at full scale, the static glow's opacity and the scale about the top centre.
struct AuraParams {
    AuraMode mode = AuraMode::idle;
    double width = 0;
    double height = 0;
    double blur = 0;
    bool animate = false;
    double staticOpacity = 0;
    double scale = 1;

    bool operator==(const AuraParams&) const = default;
};

/// How much larger than the island the emphasised glow is, both ways.
inline constexpr double auraEmphasisGrowth = 26;

/// The first that applies: the launch banner plays music; a device or the charging banner
/// builds; the unlock banner is a message; a processor recently measured above 74 °C is thermal;
/// playing is music; otherwise idle. The lock banner falls through like no banner.
AuraMode auraMode(const AuraInputs& inputs);

/// The island is emphasised while expanded or showing a banner (the indicator does not count):
/// then the glow is 26 points larger than the island both ways with blur 15 and pulses unless
/// idle; otherwise 40 wider and 30 taller with blur 16, still, at 0.82 scale.
AuraParams auraParams(const AuraInputs& inputs);

/// The pulsing glow's opacity at `referenceSeconds` (seconds since 1 January 2001 UTC): between
/// 0.32 and 0.62, faster when thermal.
double auraPulseOpacity(double referenceSeconds, AuraMode mode);
inline constexpr double auraPulseLowest = 0.32;
inline constexpr double auraPulseHighest = 0.62;

/// The processor temperature above which the aura turns thermal.
inline constexpr int auraThermalThreshold = 74;
