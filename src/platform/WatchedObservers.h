#pragma once

#include "core/Subscription.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

/// The observers of an outside service that is watched only while someone observes it: the
/// first to arrive starts the watching, the last to leave stops it. Handles may outlive the
/// list; once it is gone, releasing them does nothing.
template <typename Entry>
class WatchedObservers {
public:
    WatchedObservers(std::function<void()> startWatching, std::function<void()> stopWatching)
        : m_state(std::make_shared<State>()), m_startWatching(std::move(startWatching)),
          m_stopWatching(std::move(stopWatching))
    {
        m_state->list = this;
    }
    ~WatchedObservers()
    {
        // Handles released while the entries go must not reach back into the list.
        m_state->list = nullptr;
        m_state->observers.clear();
    }
    WatchedObservers(const WatchedObservers&) = delete;
    WatchedObservers& operator=(const WatchedObservers&) = delete;

    /// Adds an observer until the returned handle is released.
    [[nodiscard]] Subscription add(Entry entry)
    {
        const uint64_t id = m_state->nextId++;
        const bool first = m_state->observers.empty();
        m_state->observers.emplace_back(id, std::move(entry));
        if (first)
            m_startWatching();
        std::weak_ptr<State> weak = m_state;
        return Subscription([weak, id] {
            if (auto state = weak.lock(); state && state->list)
                state->list->remove(id);
        });
    }

    int size() const { return static_cast<int>(m_state->observers.size()); }

    /// Calls `tell(entry)` for each observer. An observer may leave (or another arrive) while
    /// being told: this works from a snapshot and skips those that left meanwhile, and stops
    /// when the list itself goes.
    template <typename Tell>
    void forEach(Tell tell) const
    {
        const auto snapshot = m_state->observers;
        std::weak_ptr<State> weak = m_state;
        for (const auto& [id, entry] : snapshot) {
            auto state = weak.lock();
            if (!state || !state->list)
                return;
            const bool present = std::any_of(state->observers.begin(), state->observers.end(),
                                             [id = id](const auto& observer) { return observer.first == id; });
            if (present)
                tell(entry);
        }
    }

private:
    struct State {
        std::vector<std::pair<uint64_t, Entry>> observers;
        uint64_t nextId = 1;
        WatchedObservers* list = nullptr;
    };

    void remove(uint64_t id)
    {
        const auto removed = std::erase_if(m_state->observers, [id](const auto& observer) { return observer.first == id; });
        if (removed > 0 && m_state->observers.empty())
            m_stopWatching();
    }

    std::shared_ptr<State> m_state;
    std::function<void()> m_startWatching;
    std::function<void()> m_stopWatching;
};
