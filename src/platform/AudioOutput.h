#pragma once

#include <cmath>
#include <optional>

/// The default sound output's volume and mute. Readers answer nothing on any failure (no sound
/// server, no default output, a server that does not answer in time); writers answer false.
/// Every call returns within a short bound, so a stalled server never freezes the caller.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    virtual std::optional<bool> isOutputMuted() = 0;
    virtual bool setOutputMuted(bool muted) = 0;
    /// 0 to 1; a volume boosted above 100 % reads as 1.
    virtual std::optional<float> outputVolume() = 0;
    /// Takes 0 to 1: less (and NaN) sets 0, more sets 1.
    virtual bool setOutputVolume(float volume) = 0;

    /// `level` limited to 0…1, NaN counting as 0.
    static float clampLevel(float level)
    {
        if (std::isnan(level) || level <= 0)
            return 0;
        return level > 1 ? 1 : level;
    }
};
