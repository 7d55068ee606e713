#pragma once

#include "core/Subscription.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

/// The observers of one source of changes, each kept until its handle is released: the list
/// behind a published value and behind every watcher of an outside service.
///
/// A source that is watched only while someone observes it passes two hooks: the first observer
/// to arrive starts the watching, the last to leave stops it. Handles may outlive the list; once
/// it is gone, releasing them does nothing, and the list going away calls neither hook.
template <typename Entry>
class ObserverList {
public:
    ObserverList() : ObserverList(nullptr, nullptr) {}
    ObserverList(std::function<void()> firstArrived, std::function<void()> lastLeft)
        : m_state(std::make_shared<State>()), m_firstArrived(std::move(firstArrived)), m_lastLeft(std::move(lastLeft))
    {
        m_state->list = this;
    }
    ~ObserverList()
    {
        // Handles released while the entries go must not reach back into the list.
        m_state->list = nullptr;
        m_state->observers.clear();
    }
    ObserverList(const ObserverList&) = delete;
    ObserverList& operator=(const ObserverList&) = delete;

    /// Adds an observer until the returned handle is released.
    [[nodiscard]] Subscription add(Entry entry)
    {
        const uint64_t id = m_state->nextId++;
        const bool first = m_state->observers.empty();
        m_state->observers.push_back({id, std::make_shared<const Entry>(std::move(entry))});
        if (first && m_firstArrived)
            m_firstArrived();
        std::weak_ptr<State> weak = m_state;
        return Subscription([weak, id] {
            if (auto state = weak.lock(); state && state->list)
                state->list->remove(id);
        });
    }

    int size() const { return static_cast<int>(m_state->observers.size()); }
    bool isEmpty() const { return m_state->observers.empty(); }

    /// Calls `tell(entry)` for each observer, in the order they arrived. An observer may leave
    /// (or another arrive) while being told, and the list itself may go: this works from a
    /// snapshot, skips those that left meanwhile, and stops when the list is gone. The entry
    /// told stays alive until `tell` returns, even when its handle is released inside it.
    template <typename Tell>
    void forEach(Tell tell) const
    {
        const auto snapshot = m_state->observers;
        std::weak_ptr<State> weak = m_state;
        for (const Observer& observer : snapshot) {
            auto state = weak.lock();
            if (!state || !state->list)
                return;
            if (state->contains(observer.id))
                tell(*observer.entry);
        }
    }

private:
    struct Observer {
        uint64_t id;
        std::shared_ptr<const Entry> entry;
    };
    struct State {
        std::vector<Observer> observers;
        uint64_t nextId = 1;
        ObserverList* list = nullptr;

        bool contains(uint64_t id) const
        {
            return std::any_of(observers.begin(), observers.end(), [id](const Observer& o) { return o.id == id; });
        }
    };

    void remove(uint64_t id)
    {
        const auto removed = std::erase_if(m_state->observers, [id](const Observer& o) { return o.id == id; });
        if (removed > 0 && m_state->observers.empty() && m_lastLeft)
            m_lastLeft();
    }

    std::shared_ptr<State> m_state;
    std::function<void()> m_firstArrived;
    std::function<void()> m_lastLeft;
};
