#include "platform/BluetoothConnectWatcher.h"

#include <algorithm>

BluetoothConnectWatcher::BluetoothConnectWatcher(QObject* parent)
    : QObject(parent), m_state(std::make_shared<State>())
{
    m_state->watcher = this;
}

BluetoothConnectWatcher::~BluetoothConnectWatcher()
{
    m_state->watcher = nullptr;
    m_state->observers.clear();
}

Subscription BluetoothConnectWatcher::registerForConnects(Handler onConnect)
{
    const uint64_t id = m_state->nextId++;
    const bool first = m_state->observers.empty();
    m_state->observers.emplace_back(id, std::make_shared<Handler>(std::move(onConnect)));
    if (first)
        startWatching();
    std::weak_ptr<State> weak = m_state;
    return Subscription([weak, id] {
        if (auto state = weak.lock(); state && state->watcher)
            state->watcher->remove(id);
    });
}

int BluetoothConnectWatcher::observerCount() const { return static_cast<int>(m_state->observers.size()); }

void BluetoothConnectWatcher::remove(uint64_t id)
{
    const auto removed = std::erase_if(m_state->observers, [id](const auto& entry) { return entry.first == id; });
    if (removed > 0 && m_state->observers.empty())
        stopWatching();
}

void BluetoothConnectWatcher::reportConnected(const BluetoothDevice& device)
{
    const auto snapshot = m_state->observers;
    std::weak_ptr<State> weak = m_state;
    for (const auto& [id, handler] : snapshot) {
        auto state = weak.lock();
        if (!state || !state->watcher)
            return;
        const bool present = std::any_of(state->observers.begin(), state->observers.end(),
                                         [id = id](const auto& entry) { return entry.first == id; });
        if (present && *handler)
            (*handler)(device);
    }
}
