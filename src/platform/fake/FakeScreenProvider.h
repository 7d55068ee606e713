/*
 * Returns the displays a test set, plus an index that names the main one. setScreens emits
 * nothing; a test calls emitChange to announce the layout.
 */
#pragma once

#include "platform/ScreenProvider.h"

/// Displays that a test lays out by hand.
class FakeScreenProvider final : public ScreenProvider {
    Q_OBJECT
public:
    using ScreenProvider::ScreenProvider;

    QList<ScreenInfo> screens() const override { return m_screens; }
    std::optional<ScreenInfo> mainScreen() const override
    {
        // An index outside the list, such as -1, or 2 with two screens, means no main display.
        if (m_mainIndex < 0 || m_mainIndex >= m_screens.size())
            return std::nullopt;
        return m_screens.at(m_mainIndex);
    }

    /// `mainIndex` -1 means no main display.
    void setScreens(QList<ScreenInfo> screens, int mainIndex = 0)
    {
        m_screens = std::move(screens);
        m_mainIndex = mainIndex;
    }
    void emitChange() { emit changed(); }

private:
    QList<ScreenInfo> m_screens;
    int m_mainIndex = 0;
};
