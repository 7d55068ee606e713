/*
 * A screen-lock monitor whose lock and unlock a test triggers by hand, passing them to the base's
 * reporting. It tracks whether watching is on and counts each start.
 */
#pragma once

#include "platform/ScreenLockMonitor.h"

/// A screen-lock monitor that tests drive by hand.
class FakeScreenLockMonitor : public ScreenLockMonitor {
public:
    using ScreenLockMonitor::ScreenLockMonitor;

    void lock() { reportLocked(); }
    void unlock() { reportUnlocked(); }

    bool isWatching() const { return m_watching; }
    int startCount() const { return m_starts; }

protected:
    void startWatching() override
    {
        m_watching = true;
        ++m_starts;
    }
    void stopWatching() override { m_watching = false; }

private:
    bool m_watching = false;
    int m_starts = 0;
};
