#pragma once

#include "platform/AccessibilityTrust.h"

/// Trust that a test switches by hand; `grant` also sends the change notice.
class FakeAccessibilityTrust final : public AccessibilityTrust {
    Q_OBJECT
public:
    explicit FakeAccessibilityTrust(bool trusted = true, QObject* parent = nullptr)
        : AccessibilityTrust(parent), m_trusted(trusted)
    {
    }

    bool isTrusted() const override { return m_trusted; }
    void requestTrust() override { ++m_requests; }

    void setTrusted(bool trusted) { m_trusted = trusted; }
    void grant()
    {
        m_trusted = true;
        emit trustChanged();
    }
    /// Sends the notice without changing anything, as a stray sender could.
    void notify() { emit trustChanged(); }

    int requests() const { return m_requests; }
    /// How many receivers listen for the notice (a second observer would show here).
    int observerCount() const { return receivers(SIGNAL(trustChanged())); }

private:
    bool m_trusted;
    int m_requests = 0;
};
