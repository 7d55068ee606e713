#pragma once

#include "platform/NotificationCenter.h"
#include "platform/linux/DBusSignalMatch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QVariantMap>

class QDBusPendingCallWatcher;

/// Player notifications from MPRIS: a player's `Seeked`, its `PropertiesChanged` (player
/// interface) when that changes what the now-playing state reads (the playback status or the
/// track's metadata), and a player name appearing or going away, are posted as
/// "com.spotify.client.PlaybackStateChanged" for Spotify and "com.apple.Music.playerInfo" for
/// any other player. Volume, rate or capability changes alone post nothing, nor does a player
/// re-sending the status or metadata it last sent. A player signal counts only when its sender
/// currently owns an `org.mpris.MediaPlayer2.*` name; name changes only when the bus itself
/// reports them.
class MprisNotificationBridge : public QObject, public NotificationCenter {
    Q_OBJECT
public:
    explicit MprisNotificationBridge(QDBusConnection connection, QObject* parent = nullptr);
    ~MprisNotificationBridge() override;

    /// True once the current owners of the player names are known.
    bool isReady() const { return m_ready; }

signals:
    void ready();

private slots:
    void onPlayerPropertiesChanged(const QDBusMessage& message);
    void onPlayerSeeked(const QDBusMessage& message);
    void onNameOwnerChanged(const QDBusMessage& message);

private:
    void listNames();
    void onNamesListed(QDBusPendingCallWatcher* watcher);
    void onOwnerFound(const QString& name, QDBusPendingCallWatcher* watcher);
    void settleStartup();
    bool ownsPlayer(const QString& sender) const;
    bool changesWhatPlays(const QString& sender, const QVariantList& arguments);
    void postFromSender(const QString& sender);
    void postFor(const QString& busName);

    QDBusConnection m_connection;
    QHash<QString, QString> m_ownerOf;   // well-known player name -> unique connection name
    QSet<QString> m_changedSinceStart;   // names whose owner the bus reported after we asked
    QHash<QString, QVariantMap> m_lastSent; // unique connection name -> status and metadata it last sent
    int m_pendingLookups = 0;
    bool m_ready = false;
    DBusSignalMatch m_playerProperties;
    DBusSignalMatch m_playerSeeks;
    DBusSignalMatch m_nameOwners;
};
