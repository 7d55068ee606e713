#pragma once

#include "platform/PlayerScripts.h"
#include "platform/ScriptRunner.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDeadlineTimer>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

class QEventLoop;

/// Answers the player scripts this program sends from the MPRIS players on the session bus.
///
/// Only the exact texts the program builds are understood (the poll, the three commands in
/// either order, the seek, the two artwork scripts with the host's own artwork path); any other
/// text fails and returns nothing. Nothing is evaluated, so nothing can be injected.
///
/// "Spotify" is `org.mpris.MediaPlayer2.spotify`; "Music" is the other MPRIS player the user last
/// saw (through a poll) or commanded, for as long as it is on the bus, answers and is playing or
/// paused: pausing one of two players must not move the card, or its buttons, to the other. Else
/// it is the best other player that answers (playing before paused before stopped, ties by name).
/// "Running" means the name has an owner. No call starts a service. An error inside a player's
/// block fails the whole script, as the script language does.
///
/// A hung player cannot hold the script queue: each script has one budget for all its calls
/// (players are asked side by side where the script allows), a player that let a call run out
/// of time is left out of the following scripts for a while, and `cancel` ends a script at once.
class MprisScriptHost : public ScriptRunner {
public:
    static constexpr int defaultBudgetMs = 2000;
    static constexpr int defaultSilenceMs = 30000;
    /// Music's artwork is written at most this large on its longer side: the island shows it at
    /// 80 points, 160 pixels at twice the density.
    static constexpr int artworkPixelSize = 160;
    /// Artwork files larger than this, or claiming more pixels than that, are not decoded.
    static constexpr qint64 maxArtworkBytes = 20 * 1024 * 1024;
    static constexpr qint64 maxArtworkPixels = 40'000'000;

    /// `artworkPath` is the only file Music's artwork script may name; empty refuses that script.
    /// Every script ends within `budgetMs`; a player that did not answer in time is not asked
    /// again for `silenceMs`.
    MprisScriptHost(QDBusConnection connection, QString artworkPath, int budgetMs = defaultBudgetMs,
                    int silenceMs = defaultSilenceMs);

    std::optional<QString> run(const QString& source) override;
    void cancel() override;

    /// `$XDG_RUNTIME_DIR` when it is a directory owned by this user that nobody else may enter;
    /// empty otherwise.
    static QString privateRuntimeDirectory();

private:
    struct Player {
        QString busName;
        QString status; // lower case: "playing", "paused", "stopped", or what the player said
    };
    /// The player names on the bus and what each said its playback status was.
    struct Survey {
        QStringList names;
        QHash<QString, std::optional<QString>> statuses; // nothing: no answer
        std::optional<Player> music;
        bool hasSpotify() const;
    };
    struct Reply {
        bool ok = false;
        QList<QVariant> arguments;
    };

    std::optional<QString> runPoll();
    void runTell(PlayerScripts::Order order, const QString& action);
    void perform(const Survey& survey, const QString& app, const QString& action);
    void seekTo(const QString& busName, qint64 seconds);
    std::optional<QString> runMusicArtwork();
    std::optional<QString> runSpotifyArtwork();

    QString pollFields(const Player& player, const QString& app);
    Survey survey();
    static QVariantMap metadata(const QVariant& value);
    QDBusMessage playerGet(const QString& busName, const QString& property) const;
    QVariant playerProperty(const QString& busName, const QString& name);
    QList<QVariant> call(const QString& service, const QString& path, const QString& interface,
                         const QString& method, const QList<QVariant>& arguments = {});
    /// Sends every message at once and waits for the answers within what is left of the budget.
    std::vector<Reply> callAll(std::vector<QDBusMessage> messages);
    /// The same, waiting no longer than `limit`.
    std::vector<Reply> callAll(std::vector<QDBusMessage> messages, const QDeadlineTimer& limit);
    void waitFor(const std::vector<QDBusPendingCall>& calls, const QDeadlineTimer& limit);
    void markSilent(const QString& service);
    bool isSilent(const QString& service) const;

    QDBusConnection m_connection;
    QString m_artworkPath;
    int m_budgetMs;
    int m_silenceMs;
    QDeadlineTimer m_deadline;
    QHash<QString, QDeadlineTimer> m_silentUntil; // queue thread only
    QString m_lastMusic;                           // queue thread only: the "Music" last shown or commanded
    std::atomic<bool> m_cancelled{false};
    std::mutex m_waitMutex;
    QEventLoop* m_wait = nullptr; // the running wait, for `cancel`
};
