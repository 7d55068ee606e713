#include "controllers/VolumeBrightnessController.h"

#include "platform/AudioOutput.h"
#include "platform/Brightness.h"

#include <cmath>
#include <optional>

namespace {

constexpr float levelSteps = 16;
// At or below this a volume counts as silent and the indicator shows the muted symbol.
constexpr float silentVolume = 0.001f;

/// One step of 1/16 up or down from `level`, which is first rounded to the nearest step (halves
/// away from zero); the result stays within 0…1.
float steppedLevel(float level, int direction)
{
    const long step = std::lround(AudioOutput::clampLevel(level) * levelSteps);
    return AudioOutput::clampLevel(float(step + direction) / levelSteps);
}

} // namespace

VolumeBrightnessController::VolumeBrightnessController(AudioOutput& audio, Brightness& brightness)
    : m_audio(audio), m_brightness(brightness)
{
}

void VolumeBrightnessController::handle(MediaKey key)
{
    switch (key) {
    case MediaKey::volumeUp:
        stepVolume(+1);
        break;
    case MediaKey::volumeDown:
        stepVolume(-1);
        break;
    case MediaKey::mute:
        toggleMute();
        break;
    case MediaKey::brightnessUp:
        stepBrightness(+1);
        break;
    case MediaKey::brightnessDown:
        stepBrightness(-1);
        break;
    }
}

void VolumeBrightnessController::stepVolume(int direction)
{
    if (direction > 0 && m_audio.isOutputMuted().value_or(false))
        m_audio.setOutputMuted(false);
    const std::optional<float> current = m_audio.outputVolume();
    const float level = steppedLevel(current.value_or(0), direction);
    // An unreadable volume is not replaced by a guess, and volume up never lowers a boosted volume.
    const bool alreadyFull = direction > 0 && current && AudioOutput::clampLevel(*current) >= 1;
    if (current && !alreadyFull)
        m_audio.setOutputVolume(level);
    report(level <= silentVolume ? HUDKind::muted : HUDKind::volume, level);
}

void VolumeBrightnessController::toggleMute()
{
    const bool wasMuted = m_audio.isOutputMuted().value_or(false);
    m_audio.setOutputMuted(!wasMuted);
    const float volume = AudioOutput::clampLevel(m_audio.outputVolume().value_or(0));
    report(wasMuted ? HUDKind::volume : HUDKind::muted, volume);
}

void VolumeBrightnessController::stepBrightness(int direction)
{
    const std::optional<float> current = m_brightness.get();
    const float level = steppedLevel(current.value_or(0), direction);
    // Without a readable level the screen is left as it is; the indicator still shows the step.
    if (current && m_brightness.canSet())
        m_brightness.set(level);
    report(HUDKind::brightness, level);
}

void VolumeBrightnessController::report(HUDKind kind, double level)
{
    if (onIndicator)
        onIndicator(HUDState{kind, level});
}
