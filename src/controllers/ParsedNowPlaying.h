#pragma once

#include <QString>

/// One poll's answer, read positionally.
struct ParsedNowPlaying {
    /// "Music" or "Spotify": the player that answered.
    QString app;
    /// Never empty.
    QString title;
    QString artist;
    QString album;
    bool isPlaying = false;
    double duration = 0;
    double position = 0;

    friend bool operator==(const ParsedNowPlaying&, const ParsedNowPlaying&) = default;
};
