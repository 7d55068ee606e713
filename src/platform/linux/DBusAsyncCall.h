#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QObject>

#include <functional>
#include <utility>

/// Sends `call` without blocking and hands the reply (or error) to `onReply` on the main thread,
/// unless `context` is destroyed first. Daemons may be slow or hung; the interface never waits.
inline void callDBusAsync(const QDBusConnection& bus, const QDBusMessage& call, QObject* context,
                          std::function<void(const QDBusMessage&)> onReply)
{
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [onReply = std::move(onReply)](QDBusPendingCallWatcher* w) {
                         w->deleteLater();
                         onReply(w->reply());
                     });
}
