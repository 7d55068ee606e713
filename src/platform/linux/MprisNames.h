#pragma once

#include <QString>

/// The bus names, paths and interfaces of MPRIS players and of the bus itself.
namespace MprisNames {

inline const QString mprisPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
inline const QString spotifyBusName = QStringLiteral("org.mpris.MediaPlayer2.spotify");
inline const QString mprisPath = QStringLiteral("/org/mpris/MediaPlayer2");
inline const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
inline const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
inline const QString busService = QStringLiteral("org.freedesktop.DBus");
inline const QString busPath = QStringLiteral("/org/freedesktop/DBus");

} // namespace MprisNames
