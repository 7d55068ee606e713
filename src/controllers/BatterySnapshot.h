#pragma once

#include <optional>

/// One reading of the internal battery.
struct BatterySnapshot {
    int percent = 100; ///< not clamped; normally 0 to 100
    bool isCharging = false;
    bool isPluggedIn = true; ///< the machine runs on external power
    std::optional<int> minutesToFull;
    std::optional<int> minutesToEmpty;
    bool hasBattery = false;

    /// A machine without an internal battery, and the reading before any other.
    static BatterySnapshot noBattery() { return {}; }

    bool operator==(const BatterySnapshot&) const = default;
};
