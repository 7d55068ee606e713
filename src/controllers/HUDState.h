#pragma once

#include <QHashFunctions>

enum class HUDKind { volume, muted, brightness };

inline size_t qHash(HUDKind kind, size_t seed = 0) noexcept { return qHash(static_cast<int>(kind), seed); }

/// What the volume or brightness indicator shows; `level` runs from 0 to 1.
struct HUDState {
    HUDKind kind = HUDKind::volume;
    double level = 0;

    bool operator==(const HUDState&) const = default;
};
