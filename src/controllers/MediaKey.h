#pragma once

#include <QHashFunctions>

/// A media key pressed on the keyboard.
enum class MediaKey { volumeUp, volumeDown, mute, brightnessUp, brightnessDown };

inline size_t qHash(MediaKey key, size_t seed = 0) noexcept { return qHash(static_cast<int>(key), seed); }
