#pragma once

#include "platform/PointerButtons.h"

/// Buttons a test holds down or lets go of by hand; counts the questions asked.
class FakePointerButtons final : public PointerButtons {
public:
    bool isLeftButtonDown() const override
    {
        ++questions;
        return leftDown;
    }

    bool leftDown = false;
    mutable int questions = 0;
};
