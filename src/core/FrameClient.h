#pragma once

#include <optional>

/// Something the frame ticker drives: an animated value or a view clock.
class FrameClient {
public:
    virtual ~FrameClient() = default;

    /// One tick at `now` (the scheduler's monotonic seconds). Returns the earliest time the client
    /// wants its next tick (a time at or before `now` means "the next frame"), or nothing once it
    /// has come to rest; the ticker then forgets it until it is woken again.
    virtual std::optional<double> frame(double now) = 0;
};
