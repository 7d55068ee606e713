#pragma once

#include "platform/PointerButtons.h"

/// The buttons read from the X server (`QueryPointer`) on Qt's connection. Without one (another
/// platform), Qt's own idea of the buttons.
class X11PointerButtons final : public PointerButtons {
public:
    bool isLeftButtonDown() const override;
};
