#include "platform/ScreenLockMonitor.h"

ScreenLockMonitor::ScreenLockMonitor(QObject* parent) : QObject(parent) {}

ScreenLockMonitor::~ScreenLockMonitor() = default;

Subscription ScreenLockMonitor::observe(Handler onLock, Handler onUnlock)
{
    return m_observers.add(
        {std::make_shared<Handler>(std::move(onLock)), std::make_shared<Handler>(std::move(onUnlock))});
}

int ScreenLockMonitor::observerCount() const { return m_observers.size(); }

void ScreenLockMonitor::reportLocked() { tell(&Observer::onLock); }

void ScreenLockMonitor::reportUnlocked() { tell(&Observer::onUnlock); }

void ScreenLockMonitor::tell(std::shared_ptr<Handler> Observer::*which)
{
    m_observers.forEach([which](const Observer& observer) {
        const auto& handler = observer.*which;
        if (handler && *handler)
            (*handler)();
    });
}
