#pragma once

#include "platform/WindowManagerHints.h"

#include <QList>

/// Remembers the windows it was asked about.
class FakeWindowManagerHints final : public WindowManagerHints {
public:
    void offerOnlyMoveMinimiseClose(WId window) override { fixedWindows.append(window); }

    QList<WId> fixedWindows;
};
