#pragma once

#include <QString>

#include <functional>

/// Notifications by name, without payload, posted by other programs (a player that changed
/// track or state). Observers are called on the main thread.
class NotificationCenter {
public:
    using Token = quint64;

    virtual ~NotificationCenter() = default;

    /// Calls `callback` on every later notification named `name`, until the token is removed.
    virtual Token observe(const QString& name, std::function<void()> callback) = 0;
    /// Ends one observation; an unknown token is ignored.
    virtual void remove(Token token) = 0;
};
