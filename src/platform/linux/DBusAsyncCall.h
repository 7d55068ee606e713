#pragma once

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QObject>

#include <functional>
#include <utility>

/// Sends `call` without blocking and hands the reply (or error) to `onReply` on the main thread,
/// unless `context` is destroyed first. Daemons may be slow or hung; the interface never waits.
/// Every call is answered, also one that cannot be sent: on a connection that is not connected
/// (no such bus at all) `onReply` gets an error, after this returns.
inline void callDBusAsync(const QDBusConnection& bus, const QDBusMessage& call, QObject* context,
                          std::function<void(const QDBusMessage&)> onReply)
{
    if (!bus.isConnected()) {
        // WORKAROUND: Qt makes the pending call of a disconnected connection already finished,
        // and a watcher made for it never signals.
        const QDBusMessage error =
            call.createErrorReply(QDBusError::Disconnected, QStringLiteral("Not connected to D-Bus server"));
        // Queued on `context`: dropped when it goes first.
        QMetaObject::invokeMethod(
            context, [onReply = std::move(onReply), error] { onReply(error); }, Qt::QueuedConnection);
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [onReply = std::move(onReply)](QDBusPendingCallWatcher* w) {
                         w->deleteLater();
                         onReply(w->reply());
                     });
}
