#include "platform/linux/MprisNotificationBridge.h"
#include "platform/PlayerIdentifiers.h"
#include "platform/linux/MprisNames.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

using namespace MprisNames;
using PlayerIdentifiers::musicNotification;
using PlayerIdentifiers::spotifyNotification;

QDBusMessage busCall(const QString& method, const QVariantList& arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(busService, busPath, busService, method);
    message.setArguments(arguments);
    return message;
}

} // namespace

MprisNotificationBridge::MprisNotificationBridge(QDBusConnection connection, QObject* parent)
    : QObject(parent),
      m_connection(std::move(connection)),
      m_playerProperties(m_connection,
                         {QString(), mprisPath, propertiesInterface, QStringLiteral("PropertiesChanged"),
                          {playerInterface}},
                         this, SLOT(onPlayerPropertiesChanged(QDBusMessage))),
      m_playerSeeks(m_connection, {QString(), mprisPath, playerInterface, QStringLiteral("Seeked")}, this,
                    SLOT(onPlayerSeeked(QDBusMessage))),
      m_nameOwners(m_connection, {busService, busPath, busService, QStringLiteral("NameOwnerChanged")}, this,
                   SLOT(onNameOwnerChanged(QDBusMessage)))
{
    listNames();
}

MprisNotificationBridge::~MprisNotificationBridge() = default;

// ---- Who owns which player name ----------------------------------------------------------------

void MprisNotificationBridge::listNames()
{
    auto* watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(busCall(QStringLiteral("ListNames"))), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &MprisNotificationBridge::onNamesListed);
}

void MprisNotificationBridge::onNamesListed(QDBusPendingCallWatcher* watcher)
{
    watcher->deleteLater();
    const QDBusPendingReply<QStringList> reply = *watcher;
    if (!reply.isError()) {
        for (const QString& name : reply.value()) {
            if (!name.startsWith(mprisPrefix))
                continue;
            ++m_pendingLookups;
            auto* lookup = new QDBusPendingCallWatcher(
                m_connection.asyncCall(busCall(QStringLiteral("GetNameOwner"), {name})), this);
            connect(lookup, &QDBusPendingCallWatcher::finished, this,
                    [this, name](QDBusPendingCallWatcher* w) { onOwnerFound(name, w); });
        }
    }
    settleStartup();
}

void MprisNotificationBridge::onOwnerFound(const QString& name, QDBusPendingCallWatcher* watcher)
{
    watcher->deleteLater();
    --m_pendingLookups;
    const QDBusPendingReply<QString> reply = *watcher;
    // The bus may have reported a newer owner meanwhile; that report wins.
    if (!reply.isError() && !m_changedSinceStart.contains(name))
        m_ownerOf.insert(name, reply.value());
    settleStartup();
}

void MprisNotificationBridge::settleStartup()
{
    if (m_ready || m_pendingLookups > 0)
        return;
    m_ready = true;
    m_changedSinceStart.clear();
    emit ready();
}

void MprisNotificationBridge::onNameOwnerChanged(const QDBusMessage& message)
{
    if (message.service() != busService)
        return;
    const QVariantList args = message.arguments();
    if (args.size() != 3)
        return;
    const QString name = args[0].toString();
    if (!name.startsWith(mprisPrefix))
        return;
    const QString newOwner = args[2].toString();
    if (!m_ready)
        m_changedSinceStart.insert(name);
    if (newOwner.isEmpty())
        m_ownerOf.remove(name);
    else
        m_ownerOf.insert(name, newOwner);
    postFor(name); // a player started or quit
}

// ---- Player signals ----------------------------------------------------------------------------

void MprisNotificationBridge::onPlayerPropertiesChanged(const QDBusMessage& message)
{
    if (message.arguments().value(0).toString() != playerInterface)
        return;
    postFromSender(message.service());
}

void MprisNotificationBridge::onPlayerSeeked(const QDBusMessage& message) { postFromSender(message.service()); }

void MprisNotificationBridge::postFromSender(const QString& sender)
{
    if (sender.isEmpty())
        return;
    // Any program may emit a signal on a player's path: only a name's current owner counts.
    bool ownsSpotify = false;
    bool ownsPlayer = false;
    for (auto it = m_ownerOf.cbegin(); it != m_ownerOf.cend(); ++it) {
        if (it.value() != sender)
            continue;
        ownsPlayer = true;
        ownsSpotify = ownsSpotify || it.key() == spotifyBusName;
    }
    if (!ownsPlayer)
        return;
    post(ownsSpotify ? spotifyNotification : musicNotification);
}

void MprisNotificationBridge::postFor(const QString& busName)
{
    post(busName == spotifyBusName ? spotifyNotification : musicNotification);
}
