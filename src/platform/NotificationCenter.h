#pragma once

#include "core/ObserverList.h"
#include "core/Subscription.h"

#include <QString>
#include <QStringList>

#include <functional>

/// Notifications by name, without payload, posted by other programs (a player that changed
/// track or state). Observers are called on the main thread.
class NotificationCenter {
public:
    virtual ~NotificationCenter();

    /// Calls `callback` on every later notification named `name`, until the returned handle is
    /// released. The handle may outlive the center.
    [[nodiscard]] Subscription observe(const QString& name, std::function<void()> callback);

    int observerCount() const;
    /// The observed names, in the order they were observed.
    QStringList observedNames() const;

protected:
    /// Implementations post each notification here; every observer of `name` is told, synchronously.
    void post(const QString& name);

private:
    struct Observer {
        QString name;
        std::function<void()> callback;
    };

    ObserverList<Observer> m_observers;
};
