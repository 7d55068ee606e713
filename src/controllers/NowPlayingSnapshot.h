#pragma once

#include <QString>

#include <optional>

/// What a player plays now, as its last poll answered (texts are the player's own: show them
/// as plain text).
struct NowPlayingSnapshot {
    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<QString> album;
    bool isPlaying = false;
    /// Playback position, in seconds, at the moment the controller's refresh date was set.
    double elapsed = 0;
    /// Track length in seconds; 0 when the player gives none.
    double duration = 0;

    bool hasTrack() const { return title.has_value() || artist.has_value(); }

    friend bool operator==(const NowPlayingSnapshot&, const NowPlayingSnapshot&) = default;
};
