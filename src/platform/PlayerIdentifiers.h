#pragma once

#include <QString>

/// The two players under the names the system gives them: the application names that the
/// player scripts and their answers use, the bundle identifiers that launch a player and ask for
/// permission to automate it, and the notifications a player posts when what it plays changes.
/// The MPRIS bus names that stand for the players on Linux are in `platform/linux/MprisNames.h`.
namespace PlayerIdentifiers {

inline const QString music = QStringLiteral("Music");
inline const QString spotify = QStringLiteral("Spotify");

inline const QString musicBundle = QStringLiteral("com.apple.Music");
inline const QString spotifyBundle = QStringLiteral("com.spotify.client");

inline const QString musicNotification = QStringLiteral("com.apple.Music.playerInfo");
/// The notification of the player that Music replaced; observed as well.
inline const QString iTunesNotification = QStringLiteral("com.apple.iTunes.playerInfo");
inline const QString spotifyNotification = QStringLiteral("com.spotify.client.PlaybackStateChanged");

} // namespace PlayerIdentifiers
