/*
 * Turns MPRIS activity on a bus into player notifications, posting only for real changes made by a
 * connection that currently owns a player name. The constructor sets up three signal matches and
 * starts an asynchronous ListNames. Each player name then gets a GetNameOwner lookup, and `ready`
 * fires once every lookup has answered. m_ownerOf, kept current by NameOwnerChanged, decides which
 * senders count and which of them is Spotify. m_lastSent keeps, per connection, the status and
 * metadata it last sent, so a repeat posts nothing.
 */
#include "platform/linux/MprisNotificationBridge.h"
#include "platform/PlayerIdentifiers.h"
#include "platform/linux/DBusValue.h"
#include "platform/linux/MprisNames.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusSignature>

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

using namespace MprisNames;
using PlayerIdentifiers::musicNotification;
using PlayerIdentifiers::spotifyNotification;

/// The properties the now-playing state is read from.
const QStringList watchedProperties = {QStringLiteral("PlaybackStatus"), QStringLiteral("Metadata")};

/// A signal's value in a form that compares by content: nested D-Bus containers as lists and maps,
/// object paths and signatures as text.
QVariant comparable(const QVariant& received)
{
    // Works on what innermostDBusValue returns. Object paths and signatures become their text, so
    // two equal values received in separate signals compare equal as QVariants.
    const QVariant value = innermostDBusValue(received);
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    if (value.metaType() == QMetaType::fromType<QDBusSignature>())
        return value.value<QDBusSignature>().signature();
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return value;
    const QDBusArgument argument = value.value<QDBusArgument>();
    switch (argument.currentType()) {
    // A dict becomes a QVariantMap keyed by each key's text, with every value converted
    // recursively, so a PropertiesChanged dict like {"PlaybackStatus": "Playing"} compares equal
    // to the same dict sent again.
    case QDBusArgument::MapType: {
        QVariantMap map;
        argument.beginMap();
        while (!argument.atEnd()) {
            argument.beginMapEntry();
            const QString key = comparable(argument.asVariant()).toString();
            map.insert(key, comparable(argument.asVariant()));
            argument.endMapEntry();
        }
        argument.endMap();
        return map;
    }
    // Arrays, such as the list of invalidated property names, become QVariantLists with each
    // element converted in order.
    case QDBusArgument::ArrayType: {
        QVariantList list;
        argument.beginArray();
        while (!argument.atEnd())
            list.append(comparable(argument.asVariant()));
        argument.endArray();
        return list;
    }
    // Structures become lists of their fields in order, so two structures compare field by field.
    case QDBusArgument::StructureType: {
        QVariantList fields;
        argument.beginStructure();
        while (!argument.atEnd())
            fields.append(comparable(argument.asVariant()));
        argument.endStructure();
        return fields;
    }
    default:
        // Any other argument is read as one variant and converted again.
        return comparable(argument.asVariant());
    }
}

// Service, path and interface all name the bus daemon itself, so this addresses its own methods
// such as ListNames and GetNameOwner.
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
    // The name snapshot is requested only after the three matches have been constructed in the
    // initializer list.
    listNames();
}

MprisNotificationBridge::~MprisNotificationBridge() = default;

// ---- Who owns which player name ----------------------------------------------------------------

void MprisNotificationBridge::listNames()
{
    // The watcher is parented to this bridge; onNamesListed schedules its deletion.
    auto* watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(busCall(QStringLiteral("ListNames"))), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &MprisNotificationBridge::onNamesListed);
}

void MprisNotificationBridge::onNamesListed(QDBusPendingCallWatcher* watcher)
{
    watcher->deleteLater();
    // If ListNames fails, no lookups start and settleStartup below still runs, so `ready` fires
    // with no owners known; later NameOwnerChanged signals fill m_ownerOf.
    const QDBusPendingReply<QStringList> reply = *watcher;
    if (!reply.isError()) {
        for (const QString& name : reply.value()) {
            if (!name.startsWith(mprisPrefix))
                continue;
            // Counted before the call is issued, so an earlier answer cannot drive the count to
            // zero and mark the bridge ready too soon.
            ++m_pendingLookups;
            auto* lookup = new QDBusPendingCallWatcher(
                m_connection.asyncCall(busCall(QStringLiteral("GetNameOwner"), {name})), this);
            connect(lookup, &QDBusPendingCallWatcher::finished, this,
                    [this, name](QDBusPendingCallWatcher* w) { onOwnerFound(name, w); });
        }
    }
    // With no player names on the bus, or a failed ListNames, the count is still 0 and `ready`
    // fires here.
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
    // Runs once for the whole startup. With two player names, m_pendingLookups is 2: the first
    // answer leaves 1 and returns, and the second leaves 0 and marks the bridge ready.
    if (m_ready || m_pendingLookups > 0)
        return;
    m_ready = true;
    // The set is filled only before ready, so it has no further use once ready is set.
    m_changedSinceStart.clear();
    emit ready();
}

void MprisNotificationBridge::onNameOwnerChanged(const QDBusMessage& message)
{
    // Only a NameOwnerChanged coming from the bus daemon counts; the same signal sent by any other
    // program is ignored.
    if (message.service() != busService)
        return;
    const QVariantList args = message.arguments();
    // The arguments are the name, its old owner and its new owner.
    if (args.size() != 3)
        return;
    const QString name = args[0].toString();
    if (!name.startsWith(mprisPrefix))
        return;
    const QString newOwner = args[2].toString();
    if (!m_ready)
        m_changedSinceStart.insert(name);
    // What a connection sent as a player no longer says what plays once names move.
    m_lastSent.remove(args[1].toString());
    // Both the old and the new unique name forget what they last sent, so the next status or
    // metadata from either posts even if its value is the same as before.
    m_lastSent.remove(newOwner);
    // An empty new owner means the name was released.
    if (newOwner.isEmpty())
        m_ownerOf.remove(name);
    else
        m_ownerOf.insert(name, newOwner);
    postFor(name); // a player started or quit
}

// ---- Player signals ----------------------------------------------------------------------------

void MprisNotificationBridge::onPlayerPropertiesChanged(const QDBusMessage& message)
{
    const QVariantList arguments = message.arguments();
    // Only changes on the player interface count, and only when they come from a connection that
    // currently owns a player name.
    if (arguments.value(0).toString() != playerInterface || !ownsPlayer(message.service()))
        return;
    if (changesWhatPlays(message.service(), arguments))
        postFromSender(message.service());
}

bool MprisNotificationBridge::changesWhatPlays(const QString& sender, const QVariantList& arguments)
{
    const QVariantMap changed = comparable(arguments.value(1)).toMap();
    const QVariantList invalidated = comparable(arguments.value(2)).toList();
    // operator[] creates an empty map for a sender seen for the first time, so any value of a
    // watched property it sends counts as a change.
    QVariantMap& lastSent = m_lastSent[sender];
    bool changes = false;
    for (const QString& property : watchedProperties) {
        // An invalidated property has a new value that was not sent. Forgetting the remembered
        // value makes the next sent value count as a change; for example, after "Playing" is
        // invalidated, "Playing" sent again will post.
        if (invalidated.contains(property)) {
            lastSent.remove(property); // changed, value not sent: ask
            changes = true;
        } else if (changed.contains(property) && lastSent.value(property) != changed.value(property)) {
            lastSent.insert(property, changed.value(property));
            changes = true;
        }
    }
    return changes;
}

// Every Seeked posts; the owner check happens in postFromSender.
void MprisNotificationBridge::onPlayerSeeked(const QDBusMessage& message) { postFromSender(message.service()); }

bool MprisNotificationBridge::ownsPlayer(const QString& sender) const
{
    // Any program may emit a signal on a player's path: only a name's current owner counts.
    if (sender.isEmpty())
        return false;
    // A linear scan over the owners; a connection counts if it owns any player name.
    for (auto it = m_ownerOf.cbegin(); it != m_ownerOf.cend(); ++it)
        if (it.value() == sender)
            return true;
    return false;
}

void MprisNotificationBridge::postFromSender(const QString& sender)
{
    if (!ownsPlayer(sender))
        return;
    // If the sender owns spotifyBusName, the Spotify notification is posted; any other player name
    // gives the Music one.
    post(m_ownerOf.value(spotifyBusName) == sender ? spotifyNotification : musicNotification);
}

void MprisNotificationBridge::postFor(const QString& busName)
{
    // Chooses by bus name rather than by sender, because after a player quits the name has no
    // owner left to match.
    post(busName == spotifyBusName ? spotifyNotification : musicNotification);
}
