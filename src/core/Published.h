#pragma once

#include "core/ObservableObject.h"
#include "core/ObserverList.h"
#include "core/Subscription.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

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
        : m_value(std::move(initial)), m_owner(owner)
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
        Subscription handle = m_subscribers.add(callback);
        callback(m_value);
        return handle;
    }

    /// Delivers every later assignment, not the current value.
    [[nodiscard]] Subscription subscribeLater(Callback callback) { return m_subscribers.add(std::move(callback)); }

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
        endWith(context, subscribe(guarded(context, std::move(callback))));
    }
    void subscribeLater(QObject* context, Callback callback)
    {
        endWith(context, subscribeLater(guarded(context, std::move(callback))));
    }

    int subscriberCount() const { return m_subscribers.size(); }

private:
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

    /// The context holds the handle, not this property: views made and dropped on every hover
    /// leave nothing behind here. Should this property go first, the handle has nothing to end.
    static void endWith(QObject* context, Subscription subscription)
    {
        auto held = std::make_shared<Subscription>(std::move(subscription));
        QObject::connect(context, &QObject::destroyed, [held] { held->reset(); });
    }

    void notifySubscribers()
    {
        m_subscribers.forEach([this](const Callback& callback) { callback(m_value); });
    }

    T m_value;
    ObservableObject* m_owner;
    Callback m_storeHook;
    ObserverList<Callback> m_subscribers;
};
