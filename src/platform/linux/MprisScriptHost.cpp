/*
 * Runs a fixed set of player scripts by recognising their exact text and carrying out the same
 * work over MPRIS on D-Bus instead. `run` starts a fresh deadline of budgetMs, compares the source
 * against texts generated by PlayerScripts, and hands it to the poll, command, seek or artwork
 * handler. A handler that meets a failing player throws ScriptFailure, which `run` turns into no
 * result. Every bus call goes through callAll, which sends its calls side by side and waits in a
 * local event loop bounded by the deadline. A service that times out is skipped for silenceMs.
 * `cancel` ends the current wait through a mutex-guarded pointer to that loop.
 */
#include "platform/linux/MprisScriptHost.h"

#include "core/RegularFile.h"
#include "core/ScaledImageRead.h"
#include "platform/linux/DBusValue.h"
#include "platform/linux/MprisNames.h"

#include <QBuffer>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

using namespace MprisNames;
// Matched inside the second line of a seek script; the seconds follow it directly.
const QString seekPrefix = QStringLiteral("set player position to ");
// The fifth line of a music artwork script starts with this and carries the quoted destination
// path.
const QString artworkPathPrefix = QStringLiteral("        set p to ");

/// Player times beyond this many microseconds (about 31 years) are no time at all: a hostile
/// player's INT64_MIN must not reach the arithmetic.
constexpr qint64 maxPlayerMicros = 1'000'000'000'000'000;

/// A player's error inside a `tell` block: the whole script fails.
struct ScriptFailure {};

/// Field text for the poll answer: linefeeds would shift the later fields.
QString fieldText(QString text)
{
    // Example: a title "Live\r\nSet" becomes "Live  Set", which keeps the poll answer at seven
    // lines.
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QString textOf(const QVariant& value)
{
    // Artists come as a string list and are joined with ", ". Any type other than a string or
    // string list gives empty text.
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    if (value.metaType().id() == QMetaType::QString)
        return value.toString();
    return {};
}

/// Microseconds as whole seconds, halves away from zero; nothing when the value is no number.
std::optional<qint64> wholeSeconds(const QVariant& micros)
{
    bool ok = false;
    // Example: 2'500'000 µs gives 2.5 s, which rounds to 3; -2'500'000 gives -3. An invalid
    // QVariant or a non-number gives nothing.
    const double seconds = micros.toDouble(&ok) / 1e6;
    // Beyond this the rounding has no defined result; no real track is that long.
    constexpr double limit = 1e15;
    if (!micros.isValid() || !ok || !std::isfinite(seconds) || std::abs(seconds) > limit)
        return std::nullopt;
    return std::llround(seconds);
}

/// A player position in microseconds, from 0 to `maxPlayerMicros`; nothing for anything else.
std::optional<qint64> playerPosition(const QVariant& value)
{
    std::optional<qint64> micros;
    switch (value.metaType().id()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        micros = value.toLongLong();
        break;
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        // An unsigned value is range-checked before the cast, so a huge value cannot wrap to a
        // negative signed one.
        if (value.toULongLong() <= quint64(maxPlayerMicros))
            micros = qint64(value.toULongLong());
        break;
    case QMetaType::Double:
        // A double is rounded only when it is finite and within range, which keeps llround's
        // result defined.
        if (const double d = value.toDouble(); std::isfinite(d) && std::abs(d) <= double(maxPlayerMicros))
            micros = std::llround(d);
        break;
    default:
        break;
    }
    // A negative position, such as INT64_MIN arriving as LongLong, is refused here before any
    // subtraction.
    if (!micros || *micros < 0 || *micros > maxPlayerMicros)
        return std::nullopt;
    return micros;
}

// A lower rank is preferred when choosing the music player: playing is 0, paused 1, stopped 2, and
// any other status 3.
int statusRank(const QString& status)
{
    if (status == QLatin1String("playing"))
        return 0;
    if (status == QLatin1String("paused"))
        return 1;
    if (status == QLatin1String("stopped"))
        return 2;
    return 3;
}

bool isTimeout(const QDBusMessage& reply)
{
    // Only these two errors count as a player that did not answer in time; other errors do not
    // silence it.
    const QString name = reply.errorName();
    return name == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
           name == QLatin1String("org.freedesktop.DBus.Error.Timeout");
}

/// The picture in `data`, at most `side` pixels on its longer side; nothing unless it is one of
/// the formats players keep artwork in. Text formats (XPM, PBM, SVG) are refused: any text file
/// could be read as one.
std::optional<QImage> decodeArtwork(const QByteArray& data, int side, qint64 maxPixels)
{
    static const QList<QByteArray> formats = {"png", "jpeg", "jpg", "gif", "webp", "bmp"};
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The format is sniffed from the bytes, not from a file name, and must be on the list above.
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (!formats.contains(format.toLower()))
        return std::nullopt;
    QImageReader reader(&buffer, format);
    reader.setAutoTransform(true);
    const QSize source = reader.size();
    QSize scaled;
    if (source.isValid()) {
        // The pixel count is checked from the header before decoding, so a tiny file declaring
        // huge dimensions is refused without allocating the image.
        if (qint64(source.width()) * source.height() > maxPixels)
            return std::nullopt;
        if (std::max(source.width(), source.height()) > side)
            scaled = source.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    }
    QImage image = ScaledImageRead::read(reader, scaled);
    if (image.isNull())
        return std::nullopt;
    // Covers images whose size was unknown before decoding, or that the reader returned larger
    // than asked.
    if (std::max(image.width(), image.height()) > side)
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

/// Replaces whatever is at `path` (a file, a planted pipe or link) with `data` in one step:
/// written to a new private file beside it, then renamed over it. Nothing at `path` is opened.
bool replacePrivateFile(const QString& path, const QByteArray& data)
{
    QByteArray temporary = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC); // new, 0600, never an existing file
    if (fd < 0)
        return false;
    bool ok = true;
    qsizetype done = 0;
    // write may take fewer bytes than offered, so the loop continues from `done`. A return of 0 or
    // -1 ends the loop as a failure.
    while (ok && done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n <= 0)
            ok = false;
        else
            done += n;
    }
    // A failing close also counts as a failed write, since data may not have reached the file.
    ok = ::close(fd) == 0 && ok;
    // rename replaces the target in one step. If it fails, the temporary file is removed so no
    // partial copy is left behind.
    ok = ok && ::rename(temporary.constData(), QFile::encodeName(path).constData()) == 0;
    if (!ok)
        ::unlink(temporary.constData());
    return ok;
}

QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

} // namespace

MprisScriptHost::MprisScriptHost(QDBusConnection connection, QString artworkPath, int budgetMs, int silenceMs)
    : m_connection(std::move(connection)),
      m_artworkPath(std::move(artworkPath)),
      m_budgetMs(budgetMs),
      m_silenceMs(silenceMs)
{
}

// Returns the runtime directory only when lstat, which does not follow a link, shows a directory
// owned by this user with no group or other permission bits; otherwise it returns empty text.
QString MprisScriptHost::privateRuntimeDirectory()
{
    const QString directory = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (directory.isEmpty())
        return {};
    struct stat info {};
    if (::lstat(QFile::encodeName(directory).constData(), &info) != 0)
        return {};
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 077) != 0)
        return {};
    return directory;
}

void MprisScriptHost::cancel()
{
    // The flag is set before the mutex is taken. waitFor checks it under the same mutex before
    // publishing its loop, so either this call sees the loop or waitFor sees the flag and never
    // starts waiting.
    m_cancelled = true;
    std::lock_guard lock(m_waitMutex);
    // The quit is queued, so it runs in the loop's thread; a quit posted just before exec starts
    // still takes effect once the loop runs.
    if (m_wait)
        QMetaObject::invokeMethod(m_wait, &QEventLoop::quit, Qt::QueuedConnection);
}

// ---- Recognising the texts ---------------------------------------------------------------------

std::optional<QString> MprisScriptHost::run(const QString& source)
{
    using namespace PlayerScripts;
    if (m_cancelled)
        return std::nullopt;
    // Every bus call in this run shares this one deadline.
    m_deadline = QDeadlineTimer(m_budgetMs, Qt::PreciseTimer);
    try {
        if (source == poll())
            return runPoll();
        if (source == spotifyArtwork())
            return runSpotifyArtwork();

        const QStringList lines = source.split(QLatin1Char('\n'));
        // Each order is tried, and a source counts only when it equals, character for character, a
        // text generated for that order.
        for (Order order : {Order::musicFirst, Order::spotifyFirst}) {
            for (const QString& word : commandWords()) {
                if (source == command(word, order)) {
                    runTell(order, word);
                    return std::nullopt;
                }
            }
            // The number is taken from the script and checked as 1 to 10 digits. The whole text
            // must then equal seek(number, order) regenerated, so a look-alike with any other
            // change is not run.
            if (lines.size() == 5) {
                const qsizetype at = lines[1].indexOf(seekPrefix);
                static const QRegularExpression digits(QStringLiteral("^\\d{1,10}$"));
                const QString number = at < 0 ? QString() : lines[1].mid(at + seekPrefix.size());
                if (digits.match(number).hasMatch() && source == seek(number.toLongLong(), order)) {
                    runTell(order, seekPrefix + number);
                    return std::nullopt;
                }
            }
        }

        // The quoted path must equal m_artworkPath, so a script naming any other destination is
        // not run.
        if (lines.size() == 20 && lines[4].startsWith(artworkPathPrefix) && !m_artworkPath.isEmpty()) {
            const std::optional<QString> path = unquoted(QStringView(lines[4]).mid(artworkPathPrefix.size()));
            if (path && *path == m_artworkPath && source == musicArtwork(*path))
                return runMusicArtwork();
        }
    } catch (const ScriptFailure&) {
        // A failing script and an unrecognised one both give no result, as does a command that
        // succeeds.
        return std::nullopt;
    }
    return std::nullopt;
}

// ---- The scripts -------------------------------------------------------------------------------

std::optional<QString> MprisScriptHost::runPoll()
{
    const Survey players = survey();
    // A music player that is not stopped wins over Spotify. It is also remembered as m_lastMusic,
    // so survey keeps choosing it while it is playing or paused.
    if (players.music && players.music->status != QLatin1String("stopped")) {
        m_lastMusic = players.music->busName;
        return pollFields(*players.music, PlayerScripts::music);
    }
    if (players.hasSpotify()) {
        const std::optional<QString> status = players.statuses.value(spotifyBusName);
        // Spotify owns its name but did not answer for its status, so the whole poll fails instead
        // of reporting nothing playing.
        if (!status)
            throw ScriptFailure{};
        if (*status != QLatin1String("stopped"))
            return pollFields(Player{spotifyBusName, *status}, PlayerScripts::spotify);
    }
    // Empty text means no player is playing or paused.
    return QString();
}

QString MprisScriptHost::pollFields(const Player& player, const QString& app)
{
    const std::vector<Reply> replies =
        callAll({playerGet(player.busName, QStringLiteral("Metadata")), playerGet(player.busName, QStringLiteral("Position"))});
    // Without both the metadata and the position, the poll fails rather than answering with fields
    // that are partly blank.
    if (!replies[0].ok || !replies[1].ok)
        throw ScriptFailure{};
    const QVariantMap track = metadata(innermostDBusValue(replies[0].arguments.value(0)));
    const std::optional<qint64> duration = wholeSeconds(track.value(QStringLiteral("mpris:length")));
    const std::optional<qint64> position = wholeSeconds(innermostDBusValue(replies[1].arguments.value(0)));
    // A stream has no length: an empty field reads as 0 instead of losing the track.
    return QStringList{
        app,
        fieldText(textOf(track.value(QStringLiteral("xesam:title")))),
        fieldText(textOf(track.value(QStringLiteral("xesam:artist")))),
        fieldText(textOf(track.value(QStringLiteral("xesam:album")))),
        fieldText(player.status),
        duration ? QString::number(*duration) : QString(),
        position ? QString::number(*position) : QString(),
    }
        .join(QLatin1Char('\n'));
}

void MprisScriptHost::runTell(PlayerScripts::Order order, const QString& action)
{
    const bool musicFirst = order == PlayerScripts::Order::musicFirst;
    const QString first = musicFirst ? PlayerScripts::music : PlayerScripts::spotify;
    const QString second = musicFirst ? PlayerScripts::spotify : PlayerScripts::music;
    const Survey players = survey();
    // Spotify counts as running when its name is on the bus; music counts only when some other
    // player answered with a status.
    auto isRunning = [&players](const QString& app) {
        return app == PlayerScripts::spotify ? players.hasSpotify() : players.music.has_value();
    };
    // Only the first running app in the chosen order is acted on. If neither is running, nothing
    // happens.
    if (isRunning(first))
        perform(players, first, action);
    else if (isRunning(second))
        perform(players, second, action);
}

void MprisScriptHost::perform(const Survey& players, const QString& app, const QString& action)
{
    // In the survey handed over from runTell, players.music is set whenever app is the music app.
    const QString busName = app == PlayerScripts::music ? players.music->busName : spotifyBusName;
    if (app == PlayerScripts::music)
        m_lastMusic = busName;
    if (action == PlayerScripts::playPauseWord)
        call(busName, mprisPath, playerInterface, QStringLiteral("PlayPause"));
    else if (action == PlayerScripts::nextTrackWord)
        call(busName, mprisPath, playerInterface, QStringLiteral("Next"));
    else if (action == PlayerScripts::previousTrackWord)
        call(busName, mprisPath, playerInterface, QStringLiteral("Previous"));
    else if (action.startsWith(seekPrefix))
        seekTo(busName, action.mid(seekPrefix.size()).toLongLong());
}

void MprisScriptHost::seekTo(const QString& busName, qint64 seconds)
{
    // At most ten digits of seconds: far from the edge of 64 bits once in microseconds.
    const qint64 target = seconds * 1'000'000;
    const std::vector<Reply> replies = callAll({playerGet(busName, QStringLiteral("Metadata")),
                                                playerGet(busName, QStringLiteral("CanSeek")),
                                                playerGet(busName, QStringLiteral("Position"))});
    if (!replies[0].ok || !replies[1].ok)
        throw ScriptFailure{};
    const QVariantMap track = metadata(innermostDBusValue(replies[0].arguments.value(0)));
    const QVariant trackId = track.value(QStringLiteral("mpris:trackid"));
    QString trackPath;
    if (trackId.metaType() == QMetaType::fromType<QDBusObjectPath>())
        trackPath = trackId.value<QDBusObjectPath>().path();
    else if (trackId.metaType().id() == QMetaType::QString)
        trackPath = trackId.toString();
    const bool canSeek = innermostDBusValue(replies[1].arguments.value(0)).toBool();
    // SetPosition is used only when the player can seek and its track id survives a round trip
    // through QDBusObjectPath unchanged.
    if (canSeek && !trackPath.isEmpty() && QDBusObjectPath(trackPath).path() == trackPath) {
        call(busName, mprisPath, playerInterface, QStringLiteral("SetPosition"),
             {QVariant::fromValue(QDBusObjectPath(trackPath)), QVariant::fromValue(qlonglong(target))});
        return;
    }
    // Without a track to address, move by the distance from where the player is now; a player
    // that tells no believable position cannot be moved that way.
    if (!replies[2].ok)
        throw ScriptFailure{};
    const std::optional<qint64> position = playerPosition(innermostDBusValue(replies[2].arguments.value(0)));
    if (!position)
        return;
    // Example: seeking to 90 s while the player is at 30'500'000 µs sends Seek(59'500'000).
    call(busName, mprisPath, playerInterface, QStringLiteral("Seek"), {QVariant::fromValue(qlonglong(target - *position))});
}

std::optional<QString> MprisScriptHost::runMusicArtwork()
{
    const Survey players = survey();
    // No player for music is running.
    if (!players.music)
        throw ScriptFailure{}; // the script language would start the player; we never do
    const QVariantMap track = metadata(playerProperty(players.music->busName, QStringLiteral("Metadata")));
    if (track.isEmpty())
        throw ScriptFailure{}; // no current track
    // Only pictures the player keeps in a local file count as its own artwork. The file is
    // decoded where it is and only the picture is written: a player naming any other file
    // (a key, a password database) gets nothing of it copied.
    const QUrl art(textOf(track.value(QStringLiteral("mpris:artUrl"))));
    if (!art.isLocalFile())
        return QString();
    // The artwork file is read only up to maxArtworkBytes, then checked and decoded as a picture
    // before anything is written.
    const std::optional<QByteArray> data = RegularFile::read(art.toLocalFile(), maxArtworkBytes);
    const std::optional<QImage> image = data ? decodeArtwork(*data, artworkPixelSize, maxArtworkPixels) : std::nullopt;
    if (!image)
        return QString();
    const QByteArray png = pngBytes(*image);
    // Only the re-encoded PNG reaches m_artworkPath, and the return gives the script that path.
    if (png.isEmpty() || !replacePrivateFile(m_artworkPath, png))
        return QString();
    return m_artworkPath;
}

std::optional<QString> MprisScriptHost::runSpotifyArtwork()
{
    const QList<QVariant> owner = call(busService, busPath, busService, QStringLiteral("NameHasOwner"), {spotifyBusName});
    if (!owner.value(0).toBool())
        throw ScriptFailure{};
    const std::vector<Reply> replies = callAll(
        {playerGet(spotifyBusName, QStringLiteral("PlaybackStatus")), playerGet(spotifyBusName, QStringLiteral("Metadata"))});
    if (!replies[0].ok)
        throw ScriptFailure{};
    // Status case is ignored, so "Stopped" from MPRIS matches "stopped".
    if (innermostDBusValue(replies[0].arguments.value(0)).toString().toLower() == QLatin1String("stopped"))
        return QString();
    if (!replies[1].ok)
        throw ScriptFailure{};
    // The art URL is returned as text, with line breaks flattened by fieldText; nothing is read or
    // written here.
    return fieldText(
        textOf(metadata(innermostDBusValue(replies[1].arguments.value(0))).value(QStringLiteral("mpris:artUrl"))));
}

// ---- Players on the bus ------------------------------------------------------------------------

bool MprisScriptHost::Survey::hasSpotify() const { return names.contains(spotifyBusName); }

MprisScriptHost::Survey MprisScriptHost::survey()
{
    Survey players;
    for (const QString& name : call(busService, busPath, busService, QStringLiteral("ListNames")).value(0).toStringList())
        if (name.startsWith(mprisPrefix))
            players.names.append(name);
    // After sorting, players with equal rank are decided by name order: the strict < below keeps
    // the earliest name.
    players.names.sort();

    // Asked side by side, and given half of what is left: a player that does not answer costs
    // the script that much once, and the one that does answer still has time for its track.
    std::vector<QDBusMessage> questions;
    for (const QString& name : players.names)
        questions.push_back(playerGet(name, QStringLiteral("PlaybackStatus")));
    const std::vector<Reply> replies =
        callAll(std::move(questions), QDeadlineTimer(m_deadline.remainingTime() / 2, Qt::PreciseTimer));
    for (qsizetype i = 0; i < players.names.size(); ++i) {
        const QString& name = players.names[i];
        if (!replies[size_t(i)].ok) {
            // A nullopt status counts as present but without an answer; runPoll treats that as a
            // failure for Spotify.
            players.statuses.insert(name, std::nullopt); // a player that does not answer cannot be the one playing
            continue;
        }
        const QString status = innermostDBusValue(replies[size_t(i)].arguments.value(0)).toString().toLower();
        players.statuses.insert(name, status);
        // Spotify is never the music player, even when it is the only one playing.
        if (name == spotifyBusName)
            continue;
        if (!players.music || statusRank(status) < statusRank(players.music->status))
            players.music = Player{name, status};
    }
    const std::optional<QString> lastStatus = players.statuses.value(m_lastMusic);
    // The player last used for music keeps its place while it is playing or paused, even if
    // another player ranks higher. For example, a paused last player stays chosen while a
    // different one plays.
    if (lastStatus && statusRank(*lastStatus) <= statusRank(QStringLiteral("paused")))
        players.music = Player{m_lastMusic, *lastStatus};
    return players;
}

QVariantMap MprisScriptHost::metadata(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        // Only a string-to-variant dict is accepted; any other shape gives an empty map, which
        // callers treat as no track.
        if (argument.currentSignature() != QLatin1String("a{sv}"))
            return {};
        QVariantMap map = qdbus_cast<QVariantMap>(argument);
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() = innermostDBusValue(it.value());
        return map;
    }
    // The metadata may also arrive already converted to a QVariantMap.
    if (value.metaType().id() == QMetaType::QVariantMap)
        return value.toMap();
    return {};
}

QDBusMessage MprisScriptHost::playerGet(const QString& busName, const QString& property) const
{
    // Reads one property of the player interface through Properties.Get.
    QDBusMessage message = QDBusMessage::createMethodCall(busName, mprisPath, propertiesInterface, QStringLiteral("Get"));
    message.setArguments({playerInterface, property});
    return message;
}

QVariant MprisScriptHost::playerProperty(const QString& busName, const QString& name)
{
    const std::vector<Reply> replies = callAll({playerGet(busName, name)});
    if (!replies[0].ok)
        throw ScriptFailure{};
    return innermostDBusValue(replies[0].arguments.value(0));
}

QList<QVariant> MprisScriptHost::call(const QString& service, const QString& path, const QString& interface,
                                      const QString& method, const QList<QVariant>& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    const std::vector<Reply> replies = callAll({message});
    // Any failure of a single call, including a timeout or a silenced service, throws
    // ScriptFailure and ends the script.
    if (!replies[0].ok)
        throw ScriptFailure{};
    return replies[0].arguments;
}

// ---- Calls within the budget -------------------------------------------------------------------

std::vector<MprisScriptHost::Reply> MprisScriptHost::callAll(std::vector<QDBusMessage> messages)
{
    return callAll(std::move(messages), m_deadline);
}

std::vector<MprisScriptHost::Reply> MprisScriptHost::callAll(std::vector<QDBusMessage> messages,
                                                             const QDeadlineTimer& limit)
{
    // Replies stay at the same index as their messages. A message that is skipped or fails keeps a
    // default Reply.
    std::vector<Reply> replies(messages.size());
    std::vector<QDBusPendingCall> calls;
    std::vector<size_t> asked;
    for (size_t i = 0; i < messages.size(); ++i) {
        // The call's own limit never stretches the run's deadline; the tighter of the two is used.
        const qint64 remaining = std::min(limit.remainingTime(), m_deadline.remainingTime());
        if (m_cancelled || remaining <= 0 || isSilent(messages[i].service()))
            continue; // no answer, as from a player that timed out
        // Auto-start is turned off so that asking a question never starts a player.
        messages[i].setAutoStartService(false); // asking must never launch a player
        calls.push_back(m_connection.asyncCall(messages[i], int(remaining)));
        asked.push_back(i);
    }
    waitFor(calls, limit);
    for (size_t k = 0; k < calls.size(); ++k) {
        const QString& service = messages[asked[k]].service();
        if (!calls[k].isFinished()) {
            // A call still open at the deadline marks its service silent, unless the wait ended
            // because of cancellation.
            if (!m_cancelled)
                markSilent(service);
            continue;
        }
        const QDBusMessage reply = calls[k].reply();
        // An error reply that is not a timeout leaves the Reply unsuccessful but does not silence
        // the service.
        if (reply.type() == QDBusMessage::ReplyMessage)
            replies[asked[k]] = Reply{true, reply.arguments()};
        else if (isTimeout(reply))
            markSilent(service);
    }
    return replies;
}

void MprisScriptHost::waitFor(const std::vector<QDBusPendingCall>& calls, const QDeadlineTimer& limit)
{
    if (calls.empty())
        return;
    // The queue's thread runs no event loop of its own: this one only delivers these answers,
    // the deadline and a cancellation.
    QEventLoop loop;
    size_t unfinished = calls.size();
    // The watchers, and the lambda's reference to `unfinished`, live only until this function
    // returns.
    std::vector<std::unique_ptr<QDBusPendingCallWatcher>> watchers;
    for (const QDBusPendingCall& call : calls) {
        watchers.push_back(std::make_unique<QDBusPendingCallWatcher>(call));
        QObject::connect(watchers.back().get(), &QDBusPendingCallWatcher::finished, &loop, [&] {
            if (--unfinished == 0)
                loop.quit();
        });
    }
    QTimer deadline;
    deadline.setTimerType(Qt::PreciseTimer);
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The timer value is clamped at 0, so an expired deadline gives a timer that fires at once
    // instead of a negative interval.
    deadline.start(int(std::max<qint64>(0, std::min(limit.remainingTime(), m_deadline.remainingTime()))));
    {
        std::lock_guard lock(m_waitMutex);
        // A cancellation that came before the loop was published returns without waiting.
        if (m_cancelled)
            return;
        m_wait = &loop;
    }
    loop.exec();
    std::lock_guard lock(m_waitMutex);
    // The pointer is cleared under the lock, so cancel never posts a quit to a loop that no longer
    // exists.
    m_wait = nullptr;
}

bool MprisScriptHost::isSilent(const QString& service) const
{
    const auto it = m_silentUntil.constFind(service);
    // An entry whose time has expired counts as not silent; it stays in the hash until markSilent
    // replaces it.
    return it != m_silentUntil.cend() && !it->hasExpired();
}

void MprisScriptHost::markSilent(const QString& service)
{
    // The bus daemon is never silenced, and a silenceMs of 0 or less turns silencing off.
    if (service != busService && m_silenceMs > 0)
        m_silentUntil.insert(service, QDeadlineTimer(m_silenceMs));
}
