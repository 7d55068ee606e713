#pragma once

#include "platform/AccessibilityTrust.h"

/// X11 has no gate on key grabs: every client may grab keys that nobody else holds. So the
/// program is always trusted, never prompts and never signals a change.
class X11AccessibilityTrust final : public AccessibilityTrust {
    Q_OBJECT
public:
    using AccessibilityTrust::AccessibilityTrust;

    bool isTrusted() const override { return true; }
    void requestTrust() override {}
};
