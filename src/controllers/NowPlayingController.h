#pragma once

#include "controllers/NowPlayingSnapshot.h"
#include "controllers/ParsedNowPlaying.h"
#include "core/ObservableObject.h"
#include "core/Published.h"
#include "platform/NotificationCenter.h"
#include "platform/PlayerScripts.h"

#include <QImage>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

class HttpClient;
class Scheduler;
class ScriptQueue;
class Workspace;

/// Follows the two music players, Music and Spotify, by script: asks them what they play at
/// start, on their player notifications and a quarter of a second after every command, and
/// publishes the answer with the track's artwork. There is no timer. Main thread only; scripts
/// run on the script queue.
///
/// Player notifications come in bursts (a track change sends several, a careless player dozens):
/// the first is read at once, and any that follow within `notificationWindow` are read together
/// once that window closes. A poll still waiting in the queue stands for every later one.
class NowPlayingController : public ObservableObject {
    Q_OBJECT
public:
    struct Options {
        /// Scheme, host (and port) of the music-catalogue search service.
        QUrl catalogueBase{QStringLiteral("https://itunes.apple.com")};
        /// Idle time-out of each catalogue or image request.
        double requestTimeout = 8.0;
        /// A private directory for the artwork file Music writes; empty leaves Music's own
        /// artwork unused (the catalogue is searched instead).
        QString artworkDirectory;
    };

    /// Bodies larger than these are dropped.
    static constexpr qint64 maxCatalogueBytes = 2 * 1024 * 1024;
    static constexpr qint64 maxImageBytes = 20 * 1024 * 1024;
    static constexpr double refreshDelay = 0.25;
    static constexpr double artworkRetryDelay = 1.2;
    static constexpr double notificationWindow = 0.25;

    NowPlayingController(Scheduler& scheduler, ScriptQueue& scripts, NotificationCenter& notifications,
                         Workspace& workspace, HttpClient& http, Options options, QObject* parent = nullptr);
    ~NowPlayingController() override;

    Published<NowPlayingSnapshot> snapshot{this};
    /// The last artwork published, at most 160 px on its longer side, drawn at 80 by 80 points;
    /// it belongs to the previous track until the new track's lookup publishes or gives up.
    Published<std::optional<QImage>> artwork{this};
    /// Advances every time `artwork` is set or cleared.
    Published<int> artworkToken{this, 0};

    /// When `snapshot` was last taken from a poll or moved by a seek or play/pause, in the
    /// scheduler's `now()` seconds; views extrapolate the position from it while playing.
    double refreshDate() const { return m_refreshDate; }
    /// The key (player|title|artist) of the last poll that found a track.
    const std::optional<QString>& lastTrackKey() const { return m_lastTrackKey; }

    /// Called once for every new track.
    std::function<void()> onTrackChange;

    /// Observes the player notifications, then polls once.
    void start();
    /// Removes the observers; scripts already queued and refreshes already scheduled still run.
    void stop();
    void refresh();
    void playPause();
    void nextTrack();
    void previousTrack();
    /// Moves the position to `seconds` (clamped to the track) and sends it to the player.
    void seek(double seconds);
    /// Launches Music, else Spotify, else opens "music://".
    void openPlayer();

    /// Reads one poll answer; nothing when it holds no track.
    static std::optional<ParsedNowPlaying> parse(const std::optional<QString>& output);
    /// The search request for a track's artwork.
    static QUrl catalogueSearchUrl(const QUrl& base, const QString& title, const QString& artist,
                                   const QString& album);
    /// The image address in a catalogue answer, already asking for the larger picture.
    static std::optional<QUrl> artworkUrlFromCatalogue(const QByteArray& body);
    /// True for an absolute http or https address.
    static bool isWebUrl(const QUrl& url);

    /// The artwork file's path inside `directory`; empty for an empty directory.
    static QString artworkPathIn(const QString& directory);
    /// Where Music writes the artwork; empty when no private directory was given.
    const QString& artworkTempPath() const { return m_artworkTempPath; }

private:
    using ImageCompletion = std::function<void(std::optional<QImage>)>;

    void runPlayerScript(const QString& source, std::function<void(std::optional<QString>)> completion);
    void onPlayerNotification();
    void openNotificationWindow();
    void apply(const std::optional<ParsedNowPlaying>& result);
    void sendCommand(const QString& word);
    void send(const QString& script);
    void refreshLater();
    PlayerScripts::Order commandOrder() const;

    void fetchArtwork(const QString& app, const QString& key, const QString& title, const QString& artist,
                      const QString& album, int attempt);
    void searchArtwork(const QString& title, const QString& artist, const QString& album, ImageCompletion done);
    void downloadArtworkImage(const QUrl& url, ImageCompletion done);
    void applyArtworkResult(std::optional<QImage> image, const QString& key, const QString& app, int attempt);
    void publishArtwork(std::optional<QImage> image);

    Scheduler& m_scheduler;
    ScriptQueue& m_scripts;
    NotificationCenter& m_notifications;
    Workspace& m_workspace;
    HttpClient& m_http;
    const Options m_options;
    const QString m_artworkTempPath;

    double m_refreshDate;
    std::vector<Subscription> m_observers;
    bool m_notificationWindowOpen = false;
    bool m_notificationWaiting = false;
    std::optional<QString> m_lastTrackKey;
    /// The player that gave the last poll's answer; commands try it first.
    QString m_lastAnswerApp;
};
