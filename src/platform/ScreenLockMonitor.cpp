#include "platform/ScreenLockMonitor.h"

#include <algorithm>

ScreenLockMonitor::ScreenLockMonitor(QObject* parent) : QObject(parent), m_state(std::make_shared<State>())
{
    m_state->monitor = this;
}

ScreenLockMonitor::~ScreenLockMonitor()
{
    // Handles still held elsewhere must not reach back into a destroyed monitor.
    m_state->monitor = nullptr;
    m_state->observers.clear();
}

Subscription ScreenLockMonitor::observe(Handler onLock, Handler onUnlock)
{
    const uint64_t id = m_state->nextId++;
    const bool first = m_state->observers.empty();
    m_state->observers.push_back(
        {id, std::make_shared<Handler>(std::move(onLock)), std::make_shared<Handler>(std::move(onUnlock))});
    if (first)
        startWatching();
    std::weak_ptr<State> weak = m_state;
    return Subscription([weak, id] {
        if (auto state = weak.lock(); state && state->monitor)
            state->monitor->remove(id);
    });
}

int ScreenLockMonitor::observerCount() const { return static_cast<int>(m_state->observers.size()); }

void ScreenLockMonitor::remove(uint64_t id)
{
    const auto removed = std::erase_if(m_state->observers, [id](const Observer& o) { return o.id == id; });
    if (removed > 0 && m_state->observers.empty())
        stopWatching();
}

void ScreenLockMonitor::reportLocked() { tell(&Observer::onLock); }

void ScreenLockMonitor::reportUnlocked() { tell(&Observer::onUnlock); }

void ScreenLockMonitor::tell(std::shared_ptr<Handler> Observer::*which)
{
    // An observer may leave (or another arrive) while being told: work from a snapshot and skip
    // those that left meanwhile.
    const auto snapshot = m_state->observers;
    std::weak_ptr<State> weak = m_state;
    for (const Observer& observer : snapshot) {
        auto state = weak.lock();
        if (!state || !state->monitor)
            return;
        const bool present = std::any_of(state->observers.begin(), state->observers.end(),
                                         [&](const Observer& o) { return o.id == observer.id; });
        const auto& handler = observer.*which;
        if (present && handler && *handler)
            (*handler)();
    }
}
