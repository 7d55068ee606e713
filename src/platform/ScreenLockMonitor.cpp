/*
 * Keeps lock and unlock handler pairs in an observer list whose first arrival and last departure
 * call the subclass's startWatching and stopWatching. Each report reaches every current observer.
 */
#include "platform/ScreenLockMonitor.h"

ScreenLockMonitor::ScreenLockMonitor(QObject* parent) : QObject(parent) {}

ScreenLockMonitor::~ScreenLockMonitor() = default;

Subscription ScreenLockMonitor::observe(Handler onLock, Handler onUnlock)
{
    return m_observers.add({std::move(onLock), std::move(onUnlock)});
}

int ScreenLockMonitor::observerCount() const { return m_observers.size(); }

void ScreenLockMonitor::reportLocked() { tell(&Observer::onLock); }

void ScreenLockMonitor::reportUnlocked() { tell(&Observer::onUnlock); }

// `which` selects onLock or onUnlock in each Observer; empty handlers are skipped.
void ScreenLockMonitor::tell(Handler Observer::*which)
{
    m_observers.forEach([which](const Observer& observer) {
        if (const Handler& handler = observer.*which)
            handler();
    });
}
