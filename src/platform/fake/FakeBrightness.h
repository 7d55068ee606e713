#pragma once

#include "platform/Brightness.h"

#include <QList>

/// A backlight in memory: `level` unset reads as absent, `writable` false means no writer.
/// Every level asked for is logged.
class FakeBrightness final : public Brightness {
public:
    std::optional<float> level = 0.5f;
    bool writable = true;
    QList<float> writes;

    std::optional<float> get() override { return level; }
    bool canSet() const override { return writable; }
    void set(float value) override
    {
        if (!writable)
            return;
        writes.append(clampLevel(value));
        level = writes.last();
    }
};
