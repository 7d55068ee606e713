/*
 * Tracks which unique name owns a well-known bus name, by pairing an immediate `GetNameOwner`
 * query with a `QDBusServiceWatcher`. `setOwner` emits `ownerChanged` only when the owner actually
 * differs. The generation counter discards a query answer that arrives after a stop or restart.
 */
#include "platform/linux/DBusNameOwner.h"

#include "platform/linux/DBusAsyncCall.h"

DBusNameOwner::DBusNameOwner(QDBusConnection connection, QString name, QObject* parent)
    : QObject(parent), m_connection(std::move(connection)), m_name(std::move(name))
{
}

void DBusNameOwner::start()
{
    // Restarting first drops the old watcher and clears the owner.
    stop();
    const quint64 generation = ++m_generation;
    m_watcher = new QDBusServiceWatcher(m_name, m_connection, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) { setOwner(newOwner); });

    auto call = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                               "org.freedesktop.DBus", "GetNameOwner");
    call << m_name;
    callDBusAsync(m_connection, call, this, [this, generation](const QDBusMessage& reply) {
        // An owner change seen meanwhile is newer than this answer.
        if (generation != m_generation || !m_owner.isEmpty())
            return;
        // When the name has no owner, the bus answers with an error, so the owner stays empty and
        // nothing is emitted.
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            setOwner(reply.arguments().first().toString());
    });
}

void DBusNameOwner::stop()
{
    ++m_generation;
    delete m_watcher;
    m_watcher = nullptr;
    // Cleared directly rather than through `setOwner`, so stopping emits no `ownerChanged`.
    m_owner.clear();
}

bool DBusNameOwner::sentByOwner(const QDBusMessage& message) const
{
    // While the owner is unknown, no message counts as sent by it. `service()` is the sender's
    // unique name.
    return !m_owner.isEmpty() && message.service() == m_owner;
}

void DBusNameOwner::setOwner(const QString& owner)
{
    if (owner == m_owner)
        return;
    m_owner = owner;
    emit ownerChanged(m_owner);
}
