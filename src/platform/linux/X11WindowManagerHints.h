#pragma once

#include "platform/WindowManagerHints.h"

/// The Motif hints (`_MOTIF_WM_HINTS`) every X window manager reads. Qt offers resizing for any
/// window with a title bar, whatever its size limits; these hints take it back. Does nothing on
/// another platform.
class X11WindowManagerHints final : public WindowManagerHints {
public:
    void offerOnlyMoveMinimiseClose(WId window) override;
};
