/*
 * Holds a dark-mode preference that a test sets by hand; setPrefersDark emits changed only when
 * the value differs, so setting the same value again stays silent.
 */
#pragma once

#include "platform/ColorSchemeSource.h"

/// A preference that a test switches by hand.
class FakeColorSchemeSource final : public ColorSchemeSource {
    Q_OBJECT
public:
    explicit FakeColorSchemeSource(bool dark = false, QObject* parent = nullptr)
        : ColorSchemeSource(parent), m_dark(dark)
    {
    }

    bool prefersDark() const override { return m_dark; }

    void setPrefersDark(bool dark)
    {
        if (dark == m_dark)
            return;
        m_dark = dark;
        emit changed();
    }

private:
    bool m_dark;
};
