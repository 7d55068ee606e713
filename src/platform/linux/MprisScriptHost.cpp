#include "platform/linux/MprisScriptHost.h"
#include "platform/linux/DBusValue.h"
#include "platform/linux/MprisNames.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace MprisNames;
const QString seekPrefix = QStringLiteral("set player position to ");
const QString artworkPathPrefix = QStringLiteral("        set p to ");

constexpr qint64 maxArtworkBytes = 20 * 1024 * 1024;

/// A player's error inside a `tell` block: the whole script fails.
struct ScriptFailure {};

/// Field text for the poll answer: linefeeds would shift the later fields.
QString fieldText(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QString textOf(const QVariant& value)
{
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
    const double seconds = micros.toDouble(&ok) / 1e6;
    // Beyond this the rounding has no defined result; no real track is that long.
    constexpr double limit = 1e15;
    if (!micros.isValid() || !ok || !std::isfinite(seconds) || std::abs(seconds) > limit)
        return std::nullopt;
    return std::llround(seconds);
}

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

std::optional<QByteArray> readRegularFile(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    const int fd = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    std::optional<QByteArray> data;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 && info.st_size <= maxArtworkBytes) {
        QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        if (done == bytes.size())
            data = bytes;
    }
    ::close(fd);
    return data;
}

/// Writes `data` to `path`, emptied first; never follows a link planted there.
bool writePrivateFile(const QString& path, const QByteArray& data)
{
    const QByteArray encoded = QFile::encodeName(path);
    const int fd = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, 0600) == 0;
    qsizetype done = 0;
    while (ok && done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n <= 0)
            ok = false;
        else
            done += n;
    }
    return ::close(fd) == 0 && ok;
}

} // namespace

MprisScriptHost::MprisScriptHost(QDBusConnection connection, QString artworkPath, int callTimeoutMs)
    : m_connection(std::move(connection)), m_artworkPath(std::move(artworkPath)), m_timeoutMs(callTimeoutMs)
{
}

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

// ---- Recognising the texts ---------------------------------------------------------------------

std::optional<QString> MprisScriptHost::run(const QString& source)
{
    using namespace PlayerScripts;
    try {
        if (source == poll())
            return runPoll();
        if (source == spotifyArtwork())
            return runSpotifyArtwork();

        const QStringList lines = source.split(QLatin1Char('\n'));
        for (Order order : {Order::musicFirst, Order::spotifyFirst}) {
            for (const QString& word : commandWords()) {
                if (source == command(word, order)) {
                    runTell(order, word);
                    return std::nullopt;
                }
            }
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

        if (lines.size() == 20 && lines[4].startsWith(artworkPathPrefix) && !m_artworkPath.isEmpty()) {
            const std::optional<QString> path = unquoted(QStringView(lines[4]).mid(artworkPathPrefix.size()));
            if (path && *path == m_artworkPath && source == musicArtwork(*path))
                return runMusicArtwork();
        }
    } catch (const ScriptFailure&) {
        return std::nullopt;
    }
    return std::nullopt;
}

// ---- The scripts -------------------------------------------------------------------------------

std::optional<QString> MprisScriptHost::runPoll()
{
    if (const std::optional<Player> player = music(); player && player->status != QLatin1String("stopped"))
        return pollFields(*player, PlayerScripts::music);
    if (hasOwner(spotifyBusName)) {
        const Player spotify{spotifyBusName, playbackStatus(spotifyBusName)};
        if (spotify.status != QLatin1String("stopped"))
            return pollFields(spotify, PlayerScripts::spotify);
    }
    return QString();
}

QString MprisScriptHost::pollFields(const Player& player, const QString& app)
{
    const QVariantMap track = metadata(player.busName);
    const std::optional<qint64> duration = wholeSeconds(track.value(QStringLiteral("mpris:length")));
    const std::optional<qint64> position = wholeSeconds(playerProperty(player.busName, QStringLiteral("Position")));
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
    if (isRunning(first))
        perform(first, action);
    else if (isRunning(second))
        perform(second, action);
}

void MprisScriptHost::perform(const QString& app, const QString& action)
{
    QString busName = spotifyBusName;
    if (app == PlayerScripts::music) {
        const std::optional<Player> player = music();
        if (!player)
            throw ScriptFailure{};
        busName = player->busName;
    }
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
    const qlonglong target = qlonglong(seconds) * 1'000'000;
    const QVariantMap track = metadata(busName);
    const QVariant trackId = track.value(QStringLiteral("mpris:trackid"));
    QString trackPath;
    if (trackId.metaType() == QMetaType::fromType<QDBusObjectPath>())
        trackPath = trackId.value<QDBusObjectPath>().path();
    else if (trackId.metaType().id() == QMetaType::QString)
        trackPath = trackId.toString();
    const bool canSeek = playerProperty(busName, QStringLiteral("CanSeek")).toBool();
    if (canSeek && !trackPath.isEmpty() && QDBusObjectPath(trackPath).path() == trackPath) {
        call(busName, mprisPath, playerInterface, QStringLiteral("SetPosition"),
             {QVariant::fromValue(QDBusObjectPath(trackPath)), QVariant::fromValue(target)});
        return;
    }
    // Without a track to address, move by the distance from where the player is now.
    const qlonglong position = playerProperty(busName, QStringLiteral("Position")).toLongLong();
    call(busName, mprisPath, playerInterface, QStringLiteral("Seek"), {QVariant::fromValue(qlonglong(target - position))});
}

std::optional<QString> MprisScriptHost::runMusicArtwork()
{
    const std::optional<Player> player = music();
    if (!player)
        throw ScriptFailure{}; // the script language would start the player; we never do
    const QVariantMap track = metadata(player->busName);
    if (track.isEmpty())
        throw ScriptFailure{}; // no current track
    // Only pictures the player keeps in a local file count as its own artwork.
    const QUrl art(textOf(track.value(QStringLiteral("mpris:artUrl"))));
    if (!art.isLocalFile())
        return QString();
    const std::optional<QByteArray> data = readRegularFile(art.toLocalFile());
    if (!data)
        return QString();
    if (!writePrivateFile(m_artworkPath, *data))
        return QString();
    return m_artworkPath;
}

std::optional<QString> MprisScriptHost::runSpotifyArtwork()
{
    if (!hasOwner(spotifyBusName))
        throw ScriptFailure{};
    if (playbackStatus(spotifyBusName) == QLatin1String("stopped"))
        return QString();
    return fieldText(textOf(metadata(spotifyBusName).value(QStringLiteral("mpris:artUrl"))));
}

// ---- Players on the bus ------------------------------------------------------------------------

std::optional<MprisScriptHost::Player> MprisScriptHost::music()
{
    const QList<QVariant> names = call(busService, busPath, busService, QStringLiteral("ListNames"));
    QStringList candidates;
    for (const QString& name : names.value(0).toStringList())
        if (name.startsWith(mprisPrefix) && name != spotifyBusName)
            candidates.append(name);
    candidates.sort();

    std::optional<Player> best;
    for (const QString& name : candidates) {
        QString status;
        try {
            status = playbackStatus(name);
        } catch (const ScriptFailure&) {
            continue; // a player that does not answer cannot be the one playing
        }
        if (!best || statusRank(status) < statusRank(best->status))
            best = Player{name, status};
    }
    return best;
}

bool MprisScriptHost::isRunning(const QString& app)
{
    if (app == PlayerScripts::spotify)
        return hasOwner(spotifyBusName);
    return music().has_value();
}

bool MprisScriptHost::hasOwner(const QString& busName)
{
    return call(busService, busPath, busService, QStringLiteral("NameHasOwner"), {busName}).value(0).toBool();
}

QString MprisScriptHost::playbackStatus(const QString& busName)
{
    return playerProperty(busName, QStringLiteral("PlaybackStatus")).toString().toLower();
}

QVariantMap MprisScriptHost::metadata(const QString& busName)
{
    const QVariant value = playerProperty(busName, QStringLiteral("Metadata"));
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        if (argument.currentSignature() != QLatin1String("a{sv}"))
            return {};
        QVariantMap map = qdbus_cast<QVariantMap>(argument);
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() = innermostDBusValue(it.value());
        return map;
    }
    if (value.metaType().id() == QMetaType::QVariantMap)
        return value.toMap();
    return {};
}

QVariant MprisScriptHost::playerProperty(const QString& busName, const QString& name)
{
    const QList<QVariant> reply =
        call(busName, mprisPath, propertiesInterface, QStringLiteral("Get"), {playerInterface, name});
    return innermostDBusValue(reply.value(0));
}

QList<QVariant> MprisScriptHost::call(const QString& service, const QString& path, const QString& interface,
                                      const QString& method, const QList<QVariant>& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    message.setAutoStartService(false); // asking must never launch a player
    const QDBusMessage reply = m_connection.call(message, QDBus::Block, m_timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw ScriptFailure{};
    return reply.arguments();
}
