#pragma once

#include <QString>

/// The bus names, paths and interfaces of MPRIS players and of the bus itself. The player the
/// scripts call "Spotify" is `spotifyBusName`; every other name under `mprisPrefix` counts as
/// "Music".
namespace MprisNames {

inline const QString mprisPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
inline const QString spotifyBusName = mprisPrefix + QStringLiteral("spotify");
inline const QString mprisPath = QStringLiteral("/org/mpris/MediaPlayer2");
inline const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
inline const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
inline const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
inline const QString busService = QStringLiteral("org.freedesktop.DBus");
inline const QString busPath = QStringLiteral("/org/freedesktop/DBus");

} // namespace MprisNames
