#pragma once

#include "platform/KeyGrabber.h"

#include <QList>

#include <memory>
#include <vector>

/// Grabs kept in memory. A test marks combinations as held by another program and presses keys;
/// `press` answers whether the key was swallowed (true) or passed on to the system (false).
class FakeKeyGrabber final : public KeyGrabber {
public:
    std::unique_ptr<KeyGrab> grab(const QList<KeyCombination>& combinations, PressHandler onPress) override
    {
        ++m_state->attempts;
        if (combinations.isEmpty())
            return nullptr;
        for (const KeyCombination& combination : combinations)
            if (m_state->heldElsewhere.contains(combination) || isGrabbed(combination))
                return nullptr;
        const uint64_t id = m_state->nextId++;
        m_state->grabs.push_back({id, combinations, std::make_shared<PressHandler>(std::move(onPress))});
        return std::make_unique<Grab>(m_state, id);
    }

    /// Another program holds `combination`: grabbing it fails from now on.
    void holdElsewhere(const KeyCombination& combination) { m_state->heldElsewhere.append(combination); }
    void releaseElsewhere() { m_state->heldElsewhere.clear(); }

    /// Presses (or, with `repeats`, holds) a key; answers whether a grab swallowed it.
    bool press(const KeyCombination& combination, int repeats = 0)
    {
        for (int i = 0; i <= repeats; ++i) {
            const auto [handler, index] = find(combination);
            if (!handler)
                return false;
            if (*handler)
                (*handler)(index);
        }
        return true;
    }

    bool isGrabbed(const KeyCombination& combination) const { return find(combination).first != nullptr; }
    int activeGrabs() const { return int(m_state->grabs.size()); }
    int attempts() const { return m_state->attempts; }

private:
    struct Entry {
        uint64_t id;
        QList<KeyCombination> combinations;
        std::shared_ptr<PressHandler> onPress;
    };
    struct State {
        std::vector<Entry> grabs;
        QList<KeyCombination> heldElsewhere;
        uint64_t nextId = 1;
        int attempts = 0;
    };

    class Grab final : public KeyGrab {
    public:
        Grab(std::weak_ptr<State> state, uint64_t id) : m_state(std::move(state)), m_id(id) {}
        ~Grab() override
        {
            if (auto state = m_state.lock())
                std::erase_if(state->grabs, [this](const Entry& entry) { return entry.id == m_id; });
        }

    private:
        std::weak_ptr<State> m_state;
        uint64_t m_id;
    };

    std::pair<std::shared_ptr<PressHandler>, int> find(const KeyCombination& combination) const
    {
        for (const Entry& entry : m_state->grabs) {
            const auto index = entry.combinations.indexOf(combination);
            if (index >= 0)
                return {entry.onPress, int(index)};
        }
        return {nullptr, -1};
    }

    std::shared_ptr<State> m_state = std::make_shared<State>();
};
