#pragma once

#include "controllers/NowPlayingSnapshot.h"

#include <QString>

/// A track 42 s into its 200 s, as the card and island tests, the gallery and the benchmarks show it.
inline NowPlayingSnapshot playingSnapshot(const QString& title = QStringLiteral("A Song With a Fairly Long Title, Live"),
                                          const QString& artist = QStringLiteral("The Band"), bool playing = true)
{
    NowPlayingSnapshot snapshot;
    snapshot.title = title;
    snapshot.artist = artist;
    snapshot.isPlaying = playing;
    snapshot.elapsed = 42;
    snapshot.duration = 200;
    return snapshot;
}
