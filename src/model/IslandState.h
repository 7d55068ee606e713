#pragma once

#include <QHashFunctions>

/// The island's mode. The cases are ordered: a move to a lower case is a collapse, a move to a
/// higher case an expansion. `peek` looks like `idle` and differs only in its timer back to idle.
enum class IslandState { idle, peek, expanded };

inline size_t qHash(IslandState state, size_t seed = 0) noexcept { return qHash(static_cast<int>(state), seed); }
