#pragma once

#include "platform/PlayerScripts.h"
#include "platform/ScriptRunner.h"

#include <QDBusConnection>
#include <QString>
#include <QVariant>

#include <optional>

/// Answers the player scripts this program sends from the MPRIS players on the session bus.
///
/// Only the exact texts the program builds are understood (the poll, the three commands in
/// either order, the seek, the two artwork scripts with the host's own artwork path); any other
/// text fails and returns nothing. Nothing is evaluated, so nothing can be injected.
///
/// "Spotify" is `org.mpris.MediaPlayer2.spotify`; "Music" is the best other MPRIS player that
/// answers (playing before paused before stopped, ties by name), chosen afresh on every run.
/// "Running" means the name has an owner. No call starts a service, and every call gives up
/// after a short time-out so a hung player cannot hold the script queue. An error inside a
/// player's block fails the whole script, as the script language does.
class MprisScriptHost : public ScriptRunner {
public:
    static constexpr int defaultTimeoutMs = 2000;

    /// `artworkPath` is the only file Music's artwork script may name; empty refuses that script.
    MprisScriptHost(QDBusConnection connection, QString artworkPath, int callTimeoutMs = defaultTimeoutMs);

    std::optional<QString> run(const QString& source) override;

    /// `$XDG_RUNTIME_DIR` when it is a directory owned by this user that nobody else may enter;
    /// empty otherwise.
    static QString privateRuntimeDirectory();

private:
    struct Player {
        QString busName;
        QString status; // lower case: "playing", "paused", "stopped", or what the player said
    };

    std::optional<QString> runPoll();
    void runTell(PlayerScripts::Order order, const QString& action);
    void perform(const QString& app, const QString& action);
    void seekTo(const QString& busName, qint64 seconds);
    std::optional<QString> runMusicArtwork();
    std::optional<QString> runSpotifyArtwork();

    QString pollFields(const Player& player, const QString& app);
    std::optional<Player> music();
    bool isRunning(const QString& app);
    bool hasOwner(const QString& busName);
    QString playbackStatus(const QString& busName);
    QVariantMap metadata(const QString& busName);
    QVariant playerProperty(const QString& busName, const QString& name);
    QList<QVariant> call(const QString& service, const QString& path, const QString& interface,
                         const QString& method, const QList<QVariant>& arguments = {});

    QDBusConnection m_connection;
    QString m_artworkPath;
    int m_timeoutMs;
};
