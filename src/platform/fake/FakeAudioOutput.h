#pragma once

#include "platform/AudioOutput.h"

#include <QList>

/// A sound output in memory. Unset values read as absent (no device, or a device without that
/// control); `refuseWrites` makes every write fail. Writes that reach the device are logged with
/// the value the device was given.
class FakeAudioOutput final : public AudioOutput {
public:
    std::optional<bool> muted = false;
    std::optional<float> volume = 0.5f;
    bool refuseWrites = false;

    QList<float> volumeWrites;
    QList<bool> muteWrites;

    std::optional<bool> isOutputMuted() override { return muted; }
    bool setOutputMuted(bool value) override
    {
        if (refuseWrites || !muted)
            return false;
        muteWrites.append(value);
        muted = value;
        return true;
    }
    std::optional<float> outputVolume() override { return volume; }
    bool setOutputVolume(float value) override
    {
        if (refuseWrites || !volume)
            return false;
        volume = clampLevel(value);
        volumeWrites.append(*volume);
        return true;
    }
};
