#pragma once

#include "platform/AudioOutput.h"

#include <QtGlobal>

#include <optional>

/// The built-in display's backlight. Without one (desktops, external monitors) nothing can be
/// read or set.
class Brightness {
public:
    virtual ~Brightness() = default;

    /// 0 to 1; nothing when there is no backlight or it cannot be read.
    virtual std::optional<float> get() = 0;
    /// Whether `set` can reach the backlight at all.
    virtual bool canSet() const = 0;
    /// Asks for `level` (limited to 0…1, NaN counting as 0); does not wait for the answer. The
    /// backlight takes the hardware step nearest to it.
    virtual void set(float level) = 0;
    /// The highest hardware step (0 is the lowest): a level is one of 0/n … n/n. Nothing when the
    /// steps are unknown or fine enough not to matter.
    virtual std::optional<qint64> stepCount() const = 0;

    static float clampLevel(float level) { return AudioOutput::clampLevel(level); }
};
