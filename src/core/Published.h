#pragma once

#include "core/ObservableObject.h"
#include "core/Subscription.h"

#include <QPointer>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

/// A value with a change stream.
///
/// Every assignment notifies, also one that leaves the value unchanged. Subscribers are told
/// synchronously inside the assignment, after the new value is stored, and receive it as the
/// argument. A new subscriber receives the current value at once; `subscribeLater` skips that
/// first delivery and `subscribeDistinct` drops values equal to the previous delivery.
template <typename T>
class Published {
public:
    using Callback = std::function<void(const T&)>;

    explicit Published(ObservableObject* owner = nullptr, T initial = T{})
        : m_value(std::move(initial)), m_owner(owner), m_state(std::make_shared<State>())
    {
    }
    explicit Published(T initial) : Published(nullptr, std::move(initial)) {}

    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& get() const { return m_value; }
    const T& operator()() const { return m_value; }
    const T* operator->() const { return &m_value; }

    void set(T value)
    {
        m_value = std::move(value);
        if (m_storeHook)
            m_storeHook(m_value);
        if (m_owner)
            m_owner->notifyChanged();
        notifySubscribers();
    }
    Published& operator=(T value)
    {
        set(std::move(value));
        return *this;
    }

    /// Runs inside every assignment after the value is stored and before anyone is told (the
    /// settings store persists here, so observers always find the value written).
    void setStoreHook(Callback hook) { m_storeHook = std::move(hook); }

    /// Delivers the current value at once, then every assignment.
    [[nodiscard]] Subscription subscribe(Callback callback)
    {
        const uint64_t id = add(callback);
        callback(m_value);
        return handleFor(id);
    }

    /// Delivers every later assignment, not the current value.
    [[nodiscard]] Subscription subscribeLater(Callback callback) { return handleFor(add(std::move(callback))); }

    /// Delivers the current value, then only assignments whose value differs from the last delivery.
    [[nodiscard]] Subscription subscribeDistinct(Callback callback)
    {
        return subscribe(distinct(std::move(callback)));
    }

    /// Delivers later assignments whose value differs from the last one seen (the current value counts as seen).
    [[nodiscard]] Subscription subscribeLaterDistinct(Callback callback)
    {
        auto last = std::make_shared<std::optional<T>>(m_value);
        return subscribeLater([last, callback = std::move(callback)](const T& value) {
            if (*last && **last == value)
                return;
            *last = value;
            callback(value);
        });
    }

    /// Ties a subscription to a context object: it ends when the context is destroyed.
    void subscribe(QObject* context, Callback callback)
    {
        attach(context, subscribe(guarded(context, std::move(callback))));
    }
    void subscribeLater(QObject* context, Callback callback)
    {
        attach(context, subscribeLater(guarded(context, std::move(callback))));
    }

    int subscriberCount() const { return static_cast<int>(m_state->entries.size()); }

private:
    struct Entry {
        uint64_t id;
        std::shared_ptr<Callback> callback;
    };
    struct State {
        std::vector<Entry> entries;
        uint64_t nextId = 1;
    };

    static Callback distinct(Callback callback)
    {
        auto last = std::make_shared<std::optional<T>>();
        return [last, callback = std::move(callback)](const T& value) {
            if (*last && **last == value)
                return;
            *last = value;
            callback(value);
        };
    }

    static Callback guarded(QObject* context, Callback callback)
    {
        QPointer<QObject> guard(context);
        return [guard, callback = std::move(callback)](const T& value) {
            if (guard)
                callback(value);
        };
    }

    void attach(QObject* context, Subscription subscription)
    {
        auto held = std::make_shared<Subscription>(std::move(subscription));
        QObject::connect(context, &QObject::destroyed, [held] { held->reset(); });
        // The handle also ends when this property goes away first.
        m_contextHandles.push_back(held);
    }

    uint64_t add(Callback callback)
    {
        const uint64_t id = m_state->nextId++;
        m_state->entries.push_back({id, std::make_shared<Callback>(std::move(callback))});
        return id;
    }

    Subscription handleFor(uint64_t id)
    {
        std::weak_ptr<State> weak = m_state;
        return Subscription([weak, id] {
            if (auto state = weak.lock())
                std::erase_if(state->entries, [id](const Entry& e) { return e.id == id; });
        });
    }

    void notifySubscribers()
    {
        // Subscribers may subscribe or unsubscribe while being told; work from a snapshot and
        // skip entries that were removed meanwhile.
        const auto snapshot = m_state->entries;
        std::weak_ptr<State> weak = m_state;
        for (const Entry& entry : snapshot) {
            auto state = weak.lock();
            if (!state)
                return;
            const bool stillSubscribed = std::any_of(state->entries.begin(), state->entries.end(),
                                                     [&](const Entry& e) { return e.id == entry.id; });
            if (stillSubscribed)
                (*entry.callback)(m_value);
        }
    }

    T m_value;
    ObservableObject* m_owner;
    Callback m_storeHook;
    std::shared_ptr<State> m_state;
    std::vector<std::shared_ptr<Subscription>> m_contextHandles;
};
