#pragma once

#include <QWindow>

/// What a top-level window tells the window manager beyond what Qt says for it.
class WindowManagerHints {
public:
    virtual ~WindowManagerHints() = default;

    /// Offers the window manager only moving, minimising and closing `window`, a window of a fixed
    /// size: no maximise button, no resize handles. Call it once the window exists and before it
    /// is first shown.
    virtual void offerOnlyMoveMinimiseClose(WId window) = 0;
};
