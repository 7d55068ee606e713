/*
 * Delivers each posted name synchronously to the observers registered under it; all observers
 * share one list, so observedNames gives one entry per subscription, repeated names included.
 */
#include "platform/NotificationCenter.h"

NotificationCenter::~NotificationCenter() = default;

Subscription NotificationCenter::observe(const QString& name, std::function<void()> callback)
{
    return m_observers.add({name, std::move(callback)});
}

int NotificationCenter::observerCount() const { return m_observers.size(); }

QStringList NotificationCenter::observedNames() const
{
    QStringList names;
    m_observers.forEach([&names](const Observer& observer) { names.append(observer.name); });
    return names;
}

void NotificationCenter::post(const QString& name)
{
    m_observers.forEach([&name](const Observer& observer) {
        // Names must match exactly, and an observer with an empty callback is skipped.
        if (observer.name == name && observer.callback)
            observer.callback();
    });
}
