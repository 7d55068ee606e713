#pragma once

#include "controllers/HUDState.h"
#include "controllers/MediaKey.h"

#include <functional>

class AudioOutput;
class Brightness;

/// What the media keys do: volume up and down and display brightness up and down move the level
/// by one sixteenth (brightness by at least one of the backlight's own steps), mute toggles the sound, and each press reports what the indicator is to show.
/// Main thread only.
class VolumeBrightnessController {
public:
    VolumeBrightnessController(AudioOutput& audio, Brightness& brightness);

    /// Called after every key with the level the indicator is to show, also when nothing could be
    /// changed.
    std::function<void(const HUDState&)> onIndicator;

    /// Changes volume, mute or brightness by one step and reports it.
    void handle(MediaKey key);

private:
    void stepVolume(int direction);
    void toggleMute();
    void stepBrightness(int direction);
    void report(HUDKind kind, double level);

    AudioOutput& m_audio;
    Brightness& m_brightness;
};
