#pragma once

#include "platform/linux/MprisNames.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QHash>
#include <QMutex>
#include <QStringList>
#include <QVariantMap>

/// An MPRIS media player on a test's private bus, on a connection of its own: it owns
/// `org.mpris.MediaPlayer2.<suffix>` (and any further names it is given), answers the player
/// properties from its fields, records the transport calls it receives (the bus may deliver them
/// on its own thread), counts the properties it is asked for, emits the signals a player emits,
/// and can be made to answer late or never at all.
class FakeMprisPlayer : public QDBusVirtualObject {
    Q_OBJECT
public:
    FakeMprisPlayer(const QString& suffix, const QString& busAddress, QObject* parent = nullptr);
    ~FakeMprisPlayer() override;

    bool claimName();
    /// Also owns `org.mpris.MediaPlayer2.<suffix>` on the same connection.
    bool claimAlias(const QString& suffix);
    void releaseName();
    QString busName() const { return m_busName; }
    QString uniqueName() const { return m_connection.baseService(); }
    QDBusConnection connection() const { return m_connection; }

    /// "Playing", "Paused" or "Stopped".
    void setStatus(const QString& status);
    /// Title, artists, album, length in µs (negative: none), track id, artwork address.
    void setTrack(const QString& title, const QStringList& artists, const QString& album, qlonglong lengthMicros,
                  const QString& trackId = QStringLiteral("/org/fake/track/1"), const QString& artUrl = {});
    void setMetadata(const QVariantMap& metadata);
    void setPositionMicros(qlonglong position);
    void setCanSeek(bool canSeek);
    /// Leaves every later call unanswered.
    void setHung(bool hung);
    /// Answers every later call this much later (needs the main thread's event loop).
    void setReplyDelay(int milliseconds);

    /// Player methods received, e.g. "PlayPause", "SetPosition /org/fake/track/1 90000000", "Seek -5000000".
    QStringList calls() const;
    void clearCalls();
    /// How often property `name` of the player was asked for (Get), hung or not.
    int propertyReads(const QString& name) const;

    void emitPropertiesChanged(const QString& interface = MprisNames::playerInterface);
    /// A `PropertiesChanged` of the player interface carrying exactly `changed`.
    void emitPropertiesChanged(const QVariantMap& changed, const QStringList& invalidated = {});
    void emitSeeked(qlonglong position);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QVariant property(const QString& name) const;
    void record(const QString& call);
    void answer(const QDBusMessage& reply, const QDBusConnection& connection);

    QString m_busName;
    QString m_connectionName;
    QDBusConnection m_connection;
    QString m_status = QStringLiteral("Playing");
    QVariantMap m_metadata;
    qlonglong m_position = 0;
    bool m_canSeek = true;
    bool m_hung = false;
    int m_replyDelayMs = 0;
    QHash<QString, int> m_propertyReads;
    mutable QMutex m_mutex;
    QStringList m_calls;
};
