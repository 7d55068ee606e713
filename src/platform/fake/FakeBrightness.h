#pragma once

#include "platform/Brightness.h"

#include <QList>

#include <cmath>

/// A backlight in memory: `level` unset reads as absent, `writable` false means no writer.
/// Every level asked for is logged. With `steps` set it behaves as a coarse backlight does: a
/// written level lands on the nearest of its hardware steps.
class FakeBrightness final : public Brightness {
public:
    std::optional<float> level = 0.5f;
    bool writable = true;
    std::optional<qint64> steps;
    QList<float> writes;

    std::optional<float> get() override { return level; }
    bool canSet() const override { return writable; }
    void set(float value) override
    {
        if (!writable)
            return;
        writes.append(clampLevel(value));
        level = writes.last();
        if (steps)
            level = float(double(std::llround(double(*level) * double(*steps))) / double(*steps));
    }
    std::optional<qint64> stepCount() const override { return steps; }
};
