#pragma once

#include "platform/PlayerIdentifiers.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

/// The script texts sent to the two players, built in one place so the sender and the Linux
/// script host agree on them to the character. Lines are joined by a linefeed, with none at
/// the end.
namespace PlayerScripts {

using PlayerIdentifiers::music;
using PlayerIdentifiers::spotify;

/// Which player a command tries first.
enum class Order { musicFirst, spotifyFirst };

/// The command words a transport command may carry.
inline const QString playPauseWord = QStringLiteral("playpause");
inline const QString nextTrackWord = QStringLiteral("next track");
inline const QString previousTrackWord = QStringLiteral("previous track");
QStringList commandWords();

/// Asks the first player that runs and is not stopped for seven linefeed-separated fields:
/// player, title, artist, album, state, duration and position (whole seconds); "" otherwise.
QString poll();
/// Sends `word` to the first running player in `order`.
QString command(const QString& word, Order order = Order::musicFirst);
/// Moves the first running player in `order` to `seconds`.
QString seek(qint64 seconds, Order order = Order::musicFirst);
/// Writes Music's current artwork to `path` and answers the path, or "".
QString musicArtwork(const QString& path);
/// Answers Spotify's artwork address for the current track, or "".
QString spotifyArtwork();

/// `text` as a script string literal: backslash and double quote escaped, in double quotes.
QString quoted(const QString& text);
/// The text of a string literal written by `quoted`; nothing when `literal` is not exactly one.
std::optional<QString> unquoted(QStringView literal);

} // namespace PlayerScripts
