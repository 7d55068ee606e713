#pragma once

#include "platform/NotificationCenter.h"

#include <QStringList>

#include <map>
#include <utility>

/// Notifications posted by the test itself.
class FakeNotificationCenter : public NotificationCenter {
public:
    Token observe(const QString& name, std::function<void()> callback) override
    {
        const Token token = m_nextToken++;
        m_observers.emplace(token, std::make_pair(name, std::move(callback)));
        return token;
    }
    void remove(Token token) override { m_observers.erase(token); }

    /// Calls every observer of `name`, synchronously.
    void post(const QString& name)
    {
        std::vector<std::function<void()>> callbacks;
        for (const auto& [token, observer] : m_observers)
            if (observer.first == name)
                callbacks.push_back(observer.second);
        for (const auto& callback : callbacks)
            callback();
    }

    int observerCount() const { return static_cast<int>(m_observers.size()); }
    /// The observed names in the order they were registered.
    QStringList observedNames() const
    {
        QStringList names;
        for (const auto& [token, observer] : m_observers)
            names.append(observer.first);
        return names;
    }

private:
    Token m_nextToken = 1;
    std::map<Token, std::pair<QString, std::function<void()>>> m_observers;
};
