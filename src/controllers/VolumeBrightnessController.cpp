#include "controllers/VolumeBrightnessController.h"

#include "platform/AudioOutput.h"
#include "platform/Brightness.h"

#include <algorithm>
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

/// The brightness one press leads to. On a coarse backlight (`steps` hardware steps) the
/// sixteenth is taken to a hardware step, and when that is the step the screen is on already, to
/// the next one in the key's direction: otherwise the write would land where it started and the
/// key would seem stuck.
float steppedBrightness(float current, int direction, std::optional<qint64> steps)
{
    const float level = steppedLevel(current, direction);
    if (!steps || *steps <= 0)
        return level;
    const double count = double(*steps);
    const qint64 from = std::llround(double(AudioOutput::clampLevel(current)) * count);
    qint64 to = std::llround(double(level) * count);
    if (direction > 0)
        to = std::min(std::max(to, from + 1), *steps);
    else
        to = std::max(std::min(to, from - 1), qint64(0));
    return float(double(to) / count);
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
    const float level = steppedBrightness(current.value_or(0), direction, m_brightness.stepCount());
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
