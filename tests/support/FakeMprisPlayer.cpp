/*
 * A fake MPRIS player that answers D-Bus calls on its own bus connection, through a virtual object
 * registered at the MPRIS path. The setters store status, metadata, position, seekability, hang
 * and delay settings under one mutex. handleMessage reads them back through property() to answer
 * Get and GetAll, and it records player and root interface calls as strings. Replies go through
 * answer(), which sends them at once or later from a timer. Signals are built by hand and sent on
 * the same connection.
 */
#include "support/FakeMprisPlayer.h"

#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTimer>
#include <QUuid>

using namespace MprisNames;

FakeMprisPlayer::FakeMprisPlayer(const QString& suffix, const QString& busAddress, QObject* parent)
    : QDBusVirtualObject(parent),
      m_busName(mprisPrefix + suffix),
      m_connectionName(QStringLiteral("fake-mpris-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_connection(QDBusConnection::connectToBus(busAddress, m_connectionName))
{
    // Registration happens before any name is claimed, and its result is not checked. From here
    // on, every call to the path arrives in handleMessage.
    m_connection.registerVirtualObject(mprisPath, this);
}

FakeMprisPlayer::~FakeMprisPlayer()
{
    // The object is unregistered before the named connection is closed. Closing it drops every
    // name claimed or aliased on it.
    m_connection.unregisterObject(mprisPath);
    QDBusConnection::disconnectFromBus(m_connectionName);
}

bool FakeMprisPlayer::claimName() { return m_connection.registerService(m_busName); }

// The alias is registered on the same connection, so calls sent to either name reach this one
// object.
bool FakeMprisPlayer::claimAlias(const QString& suffix) { return m_connection.registerService(mprisPrefix + suffix); }

void FakeMprisPlayer::releaseName() { m_connection.unregisterService(m_busName); }

void FakeMprisPlayer::setStatus(const QString& status)
{
    QMutexLocker lock(&m_mutex);
    m_status = status;
}

void FakeMprisPlayer::setMetadata(const QVariantMap& metadata)
{
    QMutexLocker lock(&m_mutex);
    m_metadata = metadata;
}

void FakeMprisPlayer::setPositionMicros(qlonglong position)
{
    QMutexLocker lock(&m_mutex);
    m_position = position;
}

void FakeMprisPlayer::setCanSeek(bool canSeek)
{
    QMutexLocker lock(&m_mutex);
    m_canSeek = canSeek;
}

void FakeMprisPlayer::setHung(bool hung)
{
    QMutexLocker lock(&m_mutex);
    m_hung = hung;
}

void FakeMprisPlayer::setReplyDelay(int milliseconds)
{
    QMutexLocker lock(&m_mutex);
    m_replyDelayMs = milliseconds;
}

int FakeMprisPlayer::propertyReads(const QString& name) const
{
    QMutexLocker lock(&m_mutex);
    return m_propertyReads.value(name);
}

// Builds a whole new map, so keys from an earlier setMetadata are dropped. The track id goes in as
// an object path. A negative length such as -1 leaves mpris:length out, and an empty artUrl leaves
// mpris:artUrl out.
void FakeMprisPlayer::setTrack(const QString& title, const QStringList& artists, const QString& album,
                               qlonglong lengthMicros, const QString& trackId, const QString& artUrl)
{
    QVariantMap metadata;
    metadata.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackId)));
    metadata.insert(QStringLiteral("xesam:title"), title);
    metadata.insert(QStringLiteral("xesam:artist"), artists);
    metadata.insert(QStringLiteral("xesam:album"), album);
    if (lengthMicros >= 0)
        metadata.insert(QStringLiteral("mpris:length"), QVariant::fromValue(lengthMicros));
    if (!artUrl.isEmpty())
        metadata.insert(QStringLiteral("mpris:artUrl"), artUrl);
    setMetadata(metadata);
}

QStringList FakeMprisPlayer::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

void FakeMprisPlayer::clearCalls()
{
    QMutexLocker lock(&m_mutex);
    m_calls.clear();
}

// Takes m_mutex itself. The mutex is not recursive, so callers must not hold it; handleMessage
// releases it before calling here or property().
void FakeMprisPlayer::record(const QString& call)
{
    QMutexLocker lock(&m_mutex);
    m_calls.append(call);
}

void FakeMprisPlayer::emitPropertiesChanged(const QString& interface)
{
    QDBusMessage signal = QDBusMessage::createSignal(mprisPath, propertiesInterface, QStringLiteral("PropertiesChanged"));
    QVariantMap changed;
    // Carries only PlaybackStatus at its current value, under whatever interface is passed, with
    // an empty invalidated list.
    changed.insert(QStringLiteral("PlaybackStatus"), property(QStringLiteral("PlaybackStatus")));
    signal << interface << changed << QStringList();
    m_connection.send(signal);
}

void FakeMprisPlayer::emitPropertiesChanged(const QVariantMap& changed, const QStringList& invalidated)
{
    QDBusMessage signal = QDBusMessage::createSignal(mprisPath, propertiesInterface, QStringLiteral("PropertiesChanged"));
    signal << playerInterface << changed << invalidated;
    m_connection.send(signal);
}

void FakeMprisPlayer::emitSeeked(qlonglong position)
{
    QDBusMessage signal = QDBusMessage::createSignal(mprisPath, playerInterface, QStringLiteral("Seeked"));
    signal << position;
    m_connection.send(signal);
}

// An unknown name gives an invalid QVariant, which handleMessage turns into UnknownProperty. Every
// capability flag except CanSeek is fixed at true.
QVariant FakeMprisPlayer::property(const QString& name) const
{
    QMutexLocker lock(&m_mutex);
    if (name == QLatin1String("PlaybackStatus"))
        return m_status;
    if (name == QLatin1String("Metadata"))
        return m_metadata;
    if (name == QLatin1String("Position"))
        return QVariant::fromValue(m_position);
    if (name == QLatin1String("CanSeek"))
        return m_canSeek;
    if (name == QLatin1String("CanControl") || name == QLatin1String("CanPlay") || name == QLatin1String("CanPause") ||
        name == QLatin1String("CanGoNext") || name == QLatin1String("CanGoPrevious"))
        return true;
    return {};
}

QString FakeMprisPlayer::introspect(const QString&) const
{
    // Names only the player interface, with no members listed.
    return QStringLiteral("<interface name=\"%1\"/>").arg(playerInterface);
}

void FakeMprisPlayer::answer(const QDBusMessage& reply, const QDBusConnection& connection)
{
    int delay = 0;
    {
        QMutexLocker lock(&m_mutex);
        delay = m_replyDelayMs;
    }
    if (delay <= 0) {
        connection.send(reply);
        return;
    }
    // The lambda holds copies of the connection and the reply. Because the timer's context is this
    // object, the reply is never sent if the player is destroyed before the delay ends.
    QTimer::singleShot(delay, this, [connection, reply] { QDBusConnection(connection).send(reply); });
}

bool FakeMprisPlayer::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    bool hung = false;
    {
        QMutexLocker lock(&m_mutex);
        hung = m_hung;
        // The read is counted before the hung check, so hung calls are counted too. The key is
        // argument 1, the property name, whatever interface argument 0 names.
        if (message.interface() == propertiesInterface && message.member() == QLatin1String("Get"))
            ++m_propertyReads[message.arguments().value(1).toString()];
    }
    if (hung) {
        record(QStringLiteral("unanswered ") + message.member());
        // Returning true marks the call handled while no reply is ever queued, so the caller waits
        // until its own timeout.
        return true;
    }
    const QString member = message.member();
    const QVariantList args = message.arguments();
    if (message.interface() == propertiesInterface && member == QLatin1String("Get")) {
        const QVariant value = property(args.value(1).toString());
        // A known property asked for under another interface also gets the error, for example
        // CanSeek asked for under the root interface.
        if (!value.isValid() || args.value(0).toString() != playerInterface) {
            answer(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"),
                                            QStringLiteral("no such property")),
                   connection);
            return true;
        }
        // The value is wrapped in QDBusVariant so the reply carries a D-Bus variant, as
        // Properties.Get returns.
        answer(message.createReply(QVariant::fromValue(QDBusVariant(value))), connection);
        return true;
    }
    if (message.interface() == propertiesInterface && member == QLatin1String("GetAll")) {
        QVariantMap all;
        // GetAll answers only these four properties, not the fixed capability flags, and ignores
        // which interface was asked for.
        for (const char* name : {"PlaybackStatus", "Metadata", "Position", "CanSeek"})
            all.insert(QLatin1String(name), property(QLatin1String(name)));
        answer(message.createReply(all), connection);
        return true;
    }
    // Returning false leaves calls on other interfaces to the rest of the D-Bus machinery.
    if (message.interface() != playerInterface && message.interface() != rootInterface)
        return false;
    if (member == QLatin1String("SetPosition")) {
        const QString track = args.value(0).value<QDBusObjectPath>().path();
        const qlonglong position = args.value(1).toLongLong();
        // The stored position changes, so a later Get of Position returns it; Seek below is only
        // recorded. A call with track /org/fake/track/1 and position 90000000 is recorded as
        // "SetPosition /org/fake/track/1 90000000".
        setPositionMicros(position);
        record(QStringLiteral("SetPosition %1 %2").arg(track).arg(position));
    } else if (member == QLatin1String("Seek")) {
        record(QStringLiteral("Seek %1").arg(args.value(0).toLongLong()));
    } else {
        // Any other member, including names the player interface doesn't have, is recorded by name
        // and answered with an empty reply.
        record(member);
    }
    answer(message.createReply(), connection);
    return true;
}
