/*
 * Follows the music players through scripts on the script queue and publishes what they play, with
 * artwork for each new track. Player notifications, commands and the delayed refresh after a
 * command all end in refresh(). Its answer is parsed wherever the script completion runs and is
 * applied on the main thread through onMainThread, which skips a controller that has been
 * destroyed. Artwork comes from the file Music writes, from the address PlayerScripts::spotify
 * gives, or from a catalogue search. A result is kept only while m_lastTrackKey still equals the
 * key it was started for, and a failed lookup is retried at most twice.
 */
#include "controllers/NowPlayingController.h"

#include "controllers/ArtworkThumbnail.h"
#include "core/MainThread.h"
#include "core/Scheduler.h"
#include "platform/HttpClient.h"
#include "platform/PlayerIdentifiers.h"
#include "platform/ScriptQueue.h"
#include "platform/Workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using PlayerIdentifiers::musicBundle;
using PlayerIdentifiers::spotifyBundle;

// The notification names start() observes, one observer each; all of them lead to
// onPlayerNotification.
const QStringList playerNotifications = {
    PlayerIdentifiers::musicNotification,
    PlayerIdentifiers::iTunesNotification,
    PlayerIdentifiers::spotifyNotification,
};
// Joined to the private artwork directory by artworkPathIn; the Music artwork script writes this
// file and fetchArtwork reads it back.
const QString artworkFileName = QStringLiteral("Nimbrel.artwork.dat");

/// The whole text as one decimal number, else 0: no blanks around it, no "nan" or "inf".
double strictNumber(const QString& text)
{
    // An optional sign, then digits with an optional fraction or a bare ".5"-style fraction, then
    // an optional exponent. "12.5" and "-3e2" pass; " 12.5", "1e" and "nan" fail and give 0. It is
    // static, so it is compiled once.
    static const QRegularExpression decimal(QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$)"));
    if (!decimal.match(text).hasMatch())
        return 0;
    bool ok = false;
    const double value = text.toDouble(&ok);
    // A text that fits the pattern can still overflow, as "1e999" does; the ok flag or the
    // isfinite test then turns it into 0.
    return ok && std::isfinite(value) ? value : 0;
}

/// Runs `fn` on the main thread if the controller still exists then. `guard` must have been
/// made on the main thread.
void onMainThread(QPointer<NowPlayingController> guard, std::function<void(NowPlayingController&)> fn)
{
    // Posted to the application object with a queued connection, so fn runs later from the main
    // thread's event loop, even when the caller is already on the main thread.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guard, fn = std::move(fn)] {
            // The QPointer becomes null once the controller is destroyed, and fn is then dropped.
            if (guard)
                fn(*guard);
        },
        Qt::QueuedConnection);
}

/// Decodes downloaded artwork; a picture still being decoded at the end is abandoned.
QThreadPool* artworkDecoder()
{
    // A function-local static, created on the first call and shared by every controller.
    static QThreadPool* pool = makeWorkerPool(1);
    return pool;
}

} // namespace

QString NowPlayingController::artworkPathIn(const QString& directory)
{
    // An empty path makes fetchArtwork skip the Music file and search the catalogue instead.
    if (directory.isEmpty())
        return {};
    return QDir(directory).filePath(artworkFileName);
}

// m_artworkTempPath is computed from m_options after it has been moved in, which works because
// m_options is declared first. m_refreshDate starts at the scheduler's current time.
NowPlayingController::NowPlayingController(Scheduler& scheduler, ScriptQueue& scripts,
                                           NotificationCenter& notifications, Workspace& workspace,
                                           HttpClient& http, Options options, QObject* parent)
    : ObservableObject(parent),
      m_scheduler(scheduler),
      m_scripts(scripts),
      m_notifications(notifications),
      m_workspace(workspace),
      m_http(http),
      m_options(std::move(options)),
      m_artworkTempPath(artworkPathIn(m_options.artworkDirectory)),
      m_refreshDate(scheduler.now())
{
}

NowPlayingController::~NowPlayingController() = default;

// ---- Polling ---------------------------------------------------------------------------------

void NowPlayingController::start()
{
    QPointer<NowPlayingController> self(this);
    for (const QString& name : playerNotifications) {
        // Each observer holds only a QPointer, so a notification that arrives after destruction
        // does nothing.
        m_observers.push_back(m_notifications.observe(name, [self] {
            if (self)
                self->onPlayerNotification();
        }));
    }
    // The first poll runs at once, so the snapshot is filled before any player sends a
    // notification.
    refresh();
}

void NowPlayingController::stop() { m_observers.clear(); }

void NowPlayingController::runPlayerScript(const QString& source,
                                          std::function<void(std::optional<QString>)> completion)
{
    m_scripts.submit(source, std::move(completion));
}

void NowPlayingController::onPlayerNotification()
{
    // While the window is open, any number of notifications collapse into one flag. Five
    // notifications within 0.1 s give one refresh at once and one more when the 0.25 s window
    // closes.
    if (m_notificationWindowOpen) {
        m_notificationWaiting = true;
        return;
    }
    refresh();
    openNotificationWindow();
}

void NowPlayingController::openNotificationWindow()
{
    m_notificationWindowOpen = true;
    QPointer<NowPlayingController> self(this);
    m_scheduler.after(notificationWindow, [self] {
        if (!self)
            return;
        self->m_notificationWindowOpen = false;
        // The flag is cleared before the call. The call then refreshes and opens a new window, so
        // a steady stream of notifications gives one refresh per window.
        if (std::exchange(self->m_notificationWaiting, false))
            self->onPlayerNotification();
    }, this);
}

void NowPlayingController::refresh()
{
    QPointer<NowPlayingController> self(this);
    // A poll that has not started yet reads the same state as this one would: it stands for both.
    // Only the last script queued can: a poll never moves ahead of a command sent before it.
    m_scripts.submitUnlessWaiting(PlayerScripts::poll(), [self](std::optional<QString> output) {
        // parse is static and touches no member, so it can run wherever the completion runs. Only
        // apply, which changes the published state, is sent to the main thread.
        std::optional<ParsedNowPlaying> parsed = parse(output);
        onMainThread(self, [parsed](NowPlayingController& controller) { controller.apply(parsed); });
    });
}

std::optional<ParsedNowPlaying> NowPlayingController::parse(const std::optional<QString>& output)
{
    if (!output)
        return std::nullopt;
    // Lines in order: app, title, artist, album, state, duration, position.
    // "Music\nSong\nArtist\n\nplaying\n240\n12.5" gives an empty album, isPlaying true, duration
    // 240 and position 12.5. Fewer than seven lines, or an empty title, means no track.
    const QStringList parts = output->split(QLatin1Char('\n'));
    if (parts.size() < 7 || parts[1].isEmpty())
        return std::nullopt;
    ParsedNowPlaying parsed;
    parsed.app = parts[0];
    parsed.title = parts[1];
    parsed.artist = parts[2];
    parsed.album = parts[3];
    // A case-insensitive substring test: "Playing" counts, "paused" does not.
    parsed.isPlaying = parts[4].toLower().contains(QLatin1String("playing"));
    parsed.duration = strictNumber(parts[5]);
    parsed.position = strictNumber(parts[6]);
    return parsed;
}

void NowPlayingController::apply(const std::optional<ParsedNowPlaying>& result)
{
    // With no track, the key is cleared as well. When the same track is found again it counts as
    // new: its artwork is fetched again and onTrackChange fires.
    if (!result) {
        m_lastAnswerApp.clear();
        snapshot = NowPlayingSnapshot{};
        publishArtwork(std::nullopt);
        m_lastTrackKey.reset();
        return;
    }
    const ParsedNowPlaying& r = *result;
    m_lastAnswerApp = r.app;
    NowPlayingSnapshot next;
    next.title = r.title;
    // Empty texts stay unset, so views and hasTrack see an absent value rather than an empty
    // string.
    if (!r.artist.isEmpty())
        next.artist = r.artist;
    if (!r.album.isEmpty())
        next.album = r.album;
    next.isPlaying = r.isPlaying;
    next.elapsed = r.position;
    next.duration = r.duration;
    // Set together with the snapshot: elapsed is the position at exactly this moment.
    m_refreshDate = m_scheduler.now();
    snapshot = next;

    // The album is not part of the key. The same title and artist on another album do not fetch
    // new artwork or call onTrackChange.
    const QString key = r.app + QLatin1Char('|') + r.title + QLatin1Char('|') + r.artist;
    // Comparing the optional with a string is false when no key is set, so the first track always
    // counts as new.
    if (m_lastTrackKey == key)
        return;
    m_lastTrackKey = key;
    fetchArtwork(r.app, key, r.title, r.artist, r.album, 0);
    if (onTrackChange)
        onTrackChange();
}

// ---- Commands --------------------------------------------------------------------------------

PlayerScripts::Order NowPlayingController::commandOrder() const
{
    // When Spotify answered, a running but stopped Music must not take the command instead.
    return m_lastAnswerApp == PlayerScripts::spotify ? PlayerScripts::Order::spotifyFirst
                                                     : PlayerScripts::Order::musicFirst;
}

// The snapshot is updated before the player is asked. With elapsed 30, a refresh 4 s ago and
// duration 32, pausing shows 34 clamped to 32.
void NowPlayingController::playPause()
{
    NowPlayingSnapshot next = snapshot.get();
    const double now = m_scheduler.now();
    if (next.isPlaying) {
        // Keep the position the views showed at the moment of pausing.
        double position = next.elapsed + std::max(0.0, now - m_refreshDate);
        if (next.duration > 0)
            position = std::min(position, next.duration);
        next.elapsed = position;
    }
    next.isPlaying = !next.isPlaying;
    // Restarting the refresh date with the new elapsed value means views extrapolate from the
    // frozen position when play resumes.
    m_refreshDate = now;
    snapshot = next;
    // The poll scheduled by send corrects this guess 0.25 s later if the player disagrees.
    sendCommand(PlayerScripts::playPauseWord);
}

void NowPlayingController::nextTrack() { sendCommand(PlayerScripts::nextTrackWord); }

void NowPlayingController::previousTrack() { sendCommand(PlayerScripts::previousTrackWord); }

// The order is chosen from m_lastAnswerApp at send time, so it follows the player of the latest
// poll.
void NowPlayingController::sendCommand(const QString& word) { send(PlayerScripts::command(word, commandOrder())); }

void NowPlayingController::seek(double seconds)
{
    // NaN or infinity becomes 0. On a 240 s track, seek(500) shows 240 and seek(-3) shows 0. With
    // duration 0 only the lower bound applies.
    double target = std::isfinite(seconds) ? seconds : 0.0;
    const NowPlayingSnapshot& current = snapshot.get();
    if (current.duration > 0)
        target = std::min(target, current.duration);
    target = std::max(target, 0.0);

    NowPlayingSnapshot next = current;
    next.elapsed = target;
    m_refreshDate = m_scheduler.now();
    snapshot = next;

    // Halves away from zero; clamped first so the conversion is always defined.
    const qint64 whole = std::llround(std::min(target, 2147483647.0));
    send(PlayerScripts::seek(whole, commandOrder()));
}

void NowPlayingController::send(const QString& script)
{
    // No completion: the command's answer is never read, and the later poll shows its effect.
    runPlayerScript(script, {});
    refreshLater();
}

void NowPlayingController::refreshLater()
{
    // Never cancelled: two quick commands each get their own refresh.
    QPointer<NowPlayingController> self(this);
    // The refresh goes through submitUnlessWaiting, so it adds nothing while an earlier poll still
    // waits in the queue.
    m_scheduler.after(refreshDelay, [self] {
        if (self)
            self->refresh();
    }, this);
}

void NowPlayingController::openPlayer()
{
    std::optional<QString> application = m_workspace.applicationForBundleIdentifier(musicBundle);
    if (!application)
        application = m_workspace.applicationForBundleIdentifier(spotifyBundle);
    if (application)
        m_workspace.openApplication(*application);
    else
        m_workspace.openUrl(QUrl(QStringLiteral("music://")));
}

// ---- Artwork ---------------------------------------------------------------------------------

void NowPlayingController::fetchArtwork(const QString& app, const QString& key, const QString& title,
                                        const QString& artist, const QString& album, int attempt)
{
    QPointer<NowPlayingController> self(this);
    // May be called on the main thread or from a script completion. It reaches the controller only
    // through onMainThread, and the inner QPointer guards the search's own completion.
    auto searchThenApply = [self, key, app, attempt, title, artist, album] {
        onMainThread(self, [=](NowPlayingController& controller) {
            QPointer<NowPlayingController> inner(&controller);
            controller.searchArtwork(title, artist, album, [inner, key, app, attempt](std::optional<QImage> image) {
                if (inner)
                    inner->applyArtworkResult(std::move(image), key, app, attempt);
            });
        });
    };

    if (app == PlayerScripts::music) {
        // With no private directory, the Music file is never asked for and the catalogue is
        // searched at once.
        if (m_artworkTempPath.isEmpty()) {
            searchThenApply();
            return;
        }
        const QString path = m_artworkTempPath;
        runPlayerScript(PlayerScripts::musicArtwork(path), [self, key, path, searchThenApply](std::optional<QString> output) {
            // Read on the script queue, before the next script can overwrite the file. Only our
            // own file is read, whatever path the answer names.
            std::optional<QImage> thumbnail;
            if (output && *output == path)
                thumbnail = ArtworkThumbnail::fromFile(path);
            // A missing or unreadable thumbnail falls back to the catalogue search, keeping the
            // same attempt number.
            if (!thumbnail) {
                searchThenApply();
                return;
            }
            onMainThread(self, [key, image = *thumbnail](NowPlayingController& controller) {
                // The image from Music's file is published without retries, and only if the track
                // has not changed in the meantime.
                if (controller.m_lastTrackKey == key)
                    controller.publishArtwork(image);
            });
        });
        return;
    }

    if (app == PlayerScripts::spotify) {
        runPlayerScript(PlayerScripts::spotifyArtwork(), [self, key, app, attempt, searchThenApply](std::optional<QString> output) {
            // The trimmed answer must be an absolute http or https address with a host; an empty
            // or other answer falls back to the search.
            const QUrl url(output ? output->trimmed() : QString(), QUrl::StrictMode);
            if (!isWebUrl(url)) {
                searchThenApply();
                return;
            }
            onMainThread(self, [url, key, app, attempt](NowPlayingController& controller) {
                QPointer<NowPlayingController> inner(&controller);
                controller.downloadArtworkImage(url, [inner, key, app, attempt](std::optional<QImage> image) {
                    if (inner)
                        inner->applyArtworkResult(std::move(image), key, app, attempt);
                });
            });
        });
        return;
    }

    // A player this program has no artwork script for: the catalogue alone.
    searchThenApply();
}

QUrl NowPlayingController::catalogueSearchUrl(const QUrl& base, const QString& title, const QString& artist,
                                              const QString& album)
{
    QStringList termParts;
    // The term is the artist plus the album, or the title when there is no album; empty parts are
    // left out. Artist "A" with title "T" and no album gives "A T" with entity song; with album
    // "B" it gives "A B" with entity album.
    for (const QString& part : {artist, album.isEmpty() ? title : album})
        if (!part.isEmpty())
            termParts.append(part);
    const QString entity = album.isEmpty() ? QStringLiteral("song") : QStringLiteral("album");

    // Every reserved character is percent-encoded, "+" included: servers read a bare "+" in a
    // query as a space.
    auto encode = [](const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    const QString query = QStringLiteral("term=") + encode(termParts.join(QLatin1Char(' '))) +
                          QStringLiteral("&entity=") + encode(entity) + QStringLiteral("&limit=1");

    // Only the path and the query are replaced; the scheme, host and port come from the base.
    QUrl url = base;
    url.setPath(QStringLiteral("/search"));
    // StrictMode, because every part is already percent-encoded.
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

std::optional<QUrl> NowPlayingController::artworkUrlFromCatalogue(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue results = document.object().value(QLatin1String("results"));
    // Only the first result is read; the request asks for at most one.
    if (!results.isArray() || results.toArray().isEmpty() || !results.toArray().first().isObject())
        return std::nullopt;
    const QJsonValue address = results.toArray().first().toObject().value(QLatin1String("artworkUrl100"));
    if (!address.isString())
        return std::nullopt;
    QString text = address.toString();
    // Asks for the 300-pixel picture by text replacement; an address without "100x100bb" is used
    // as it is.
    text.replace(QLatin1String("100x100bb"), QLatin1String("300x300bb"));
    const QUrl url(text, QUrl::StrictMode);
    // The answer comes from outside: only a web address may be fetched, never file: or data:.
    if (!isWebUrl(url))
        return std::nullopt;
    return url;
}

bool NowPlayingController::isWebUrl(const QUrl& url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

void NowPlayingController::searchArtwork(const QString& title, const QString& artist, const QString& album,
                                         ImageCompletion done)
{
    const QUrl url = catalogueSearchUrl(m_options.catalogueBase, title, artist, album);
    QPointer<NowPlayingController> self(this);
    m_http.get(url, m_options.requestTimeout, maxCatalogueBytes, this,
               [self, done = std::move(done)](std::optional<QByteArray> body) {
                   std::optional<QUrl> imageUrl = body ? artworkUrlFromCatalogue(*body) : std::nullopt;
                   // done is still called when the controller is gone; the caller's own QPointer
                   // then drops the result.
                   if (!self || !imageUrl) {
                       done(std::nullopt);
                       return;
                   }
                   self->downloadArtworkImage(*imageUrl, done);
               });
}

void NowPlayingController::downloadArtworkImage(const QUrl& url, ImageCompletion done)
{
    if (!isWebUrl(url)) {
        // Queued, so done never runs before this call returns, the same as on the HTTP path.
        QMetaObject::invokeMethod(this, [done] { done(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    m_http.get(url, m_options.requestTimeout, maxImageBytes, this,
               [self = QPointer<NowPlayingController>(this), done](std::optional<QByteArray> body) {
                   // Once the controller is gone, done is never called on this path.
                   if (!self)
                       return;
                   if (!body) {
                       done(std::nullopt);
                       return;
                   }
                   // The body is moved into the decoding task, which runs on the artworkDecoder
                   // pool, off the main thread.
                   runInBackground<std::optional<QImage>>(
                       self, [data = std::move(*body)] { return ArtworkThumbnail::fromData(data); }, done,
                       artworkDecoder());
               });
}

void NowPlayingController::applyArtworkResult(std::optional<QImage> image, const QString& key, const QString& app,
                                              int attempt)
{
    // A result for a track that is no longer current is dropped, and no retry is scheduled.
    if (m_lastTrackKey != key)
        return;
    if (image) {
        publishArtwork(std::move(image));
        return;
    }
    // Attempts 0, 1 and 2 give three tries in all, each retry 1.2 s after a failure. After the
    // third failure the old track's artwork is cleared.
    if (attempt >= 2) {
        publishArtwork(std::nullopt);
        return;
    }
    QPointer<NowPlayingController> self(this);
    m_scheduler.after(artworkRetryDelay, [self, key, app, attempt] {
        if (!self || self->m_lastTrackKey != key)
            return;
        const NowPlayingSnapshot& current = self->snapshot.get();
        // The retry reads the title, artist and album from the current snapshot. For the same key
        // the album may differ from the first try.
        self->fetchArtwork(app, key, current.title.value_or(QString()), current.artist.value_or(QString()),
                           current.album.value_or(QString()), attempt + 1);
    }, this);
}

void NowPlayingController::publishArtwork(std::optional<QImage> image)
{
    artwork = std::move(image);
    // The token advances even when nothing changes, such as clearing artwork that was already
    // clear, so every publish can be told apart.
    artworkToken = artworkToken.get() + 1;
}
