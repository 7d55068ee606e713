/*
 * Reads and changes the mute flag and volume of the PulseAudio server's default sink through a
 * private Client that owns one main loop and at most one context. Each public call takes a
 * deadline from the Client's bound and makes sure the context is ready. It then starts an
 * operation whose callback fills a struct on the caller's stack, and turns the loop until that
 * struct is finished or the deadline passes. Volume writes first read the sink, so they can
 * rescale its channel volumes and address it by index.
 */
#include "platform/linux/PulseAudioOutput.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/volume.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

using Clock = std::chrono::steady_clock;

// The server's name for whichever sink is currently the default, so no sink has to be looked up
// first.
constexpr const char* defaultSink = "@DEFAULT_SINK@";

// Filled by readSink; found stays false when the server ends the list without reporting a sink.
struct SinkReading {
    bool finished = false;
    bool found = false;
    uint32_t index = 0;
    pa_cvolume volume{};
    bool muted = false;
};

struct WriteResult {
    bool finished = false;
    bool succeeded = false;
};

// The library calls this once per sink with info, then once more with a nonzero end flag and no
// info; any nonzero flag, including a negative one on failure, ends the wait.
void readSink(pa_context*, const pa_sink_info* info, int endOfList, void* userdata)
{
    auto* reading = static_cast<SinkReading*>(userdata);
    if (info) {
        reading->found = true;
        reading->index = info->index;
        reading->volume = info->volume;
        reading->muted = info->mute != 0;
    }
    if (endOfList != 0)
        reading->finished = true;
}

// Records that the server answered and whether it reported success; await looks only at finished.
void readWriteResult(pa_context*, int success, void* userdata)
{
    auto* result = static_cast<WriteResult*>(userdata);
    result->finished = true;
    result->succeeded = success != 0;
}

} // namespace

// The client library's own loop, driven only from inside a call and never beyond its deadline.
// The deadline is a bound on blocking I/O, not scheduled work, so it reads the steady clock.
struct PulseAudioOutput::Client {
    pa_mainloop* loop = pa_mainloop_new();
    pa_context* context = nullptr;
    QByteArray server;
    Clock::duration bound;

    // Timeouts are clamped to 0..5 s and a non-finite one becomes 0.15 s: 10 gives 5 s, NaN gives
    // 150 ms, and -1 gives 0, which leaves the loop no time to turn.
    Client(QByteArray serverAddress, double timeoutSeconds)
        : server(std::move(serverAddress)),
          bound(std::chrono::duration_cast<Clock::duration>(
              std::chrono::duration<double>(std::isfinite(timeoutSeconds) ? std::clamp(timeoutSeconds, 0.0, 5.0) : 0.15)))
    {
    }

    // The context is disconnected and released before the loop it was created on is freed.
    ~Client()
    {
        dropContext();
        pa_mainloop_free(loop);
    }

    // Does nothing without a context; afterwards connected() builds a fresh one.
    void dropContext()
    {
        if (!context)
            return;
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }

    /// One turn of the loop, waiting no later than `deadline`; false once it has passed.
    bool turn(Clock::time_point deadline)
    {
        // The wait is passed in microseconds; with the bound at most 5 s, the largest value is
        // 5,000,000, which fits in an int.
        const auto remaining = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        if (remaining.count() <= 0)
            return false;
        // Prepare, poll and dispatch make up one iteration; a negative result from any step counts
        // as a failed turn.
        if (pa_mainloop_prepare(loop, int(remaining.count())) < 0)
            return false;
        if (pa_mainloop_poll(loop) < 0)
            return false;
        return pa_mainloop_dispatch(loop) >= 0;
    }

    /// A ready connection, made again when the last one failed or was closed by the server.
    bool connected(Clock::time_point deadline)
    {
        // A failed or terminated context cannot be reused, so it is dropped and a new one is made
        // below.
        if (context) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
                dropContext();
        }
        if (!context) {
            context = pa_context_new(pa_mainloop_get_api(loop), "Nimbrel");
            if (!context)
                return false;
            // An empty address passes null so the library picks the usual server;
            // PA_CONTEXT_NOAUTOSPAWN keeps it from starting one.
            if (pa_context_connect(context, server.isEmpty() ? nullptr : server.constData(), PA_CONTEXT_NOAUTOSPAWN,
                                   nullptr) < 0) {
                dropContext();
                return false;
            }
        }
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (state == PA_CONTEXT_READY)
                return true;
            // Any state outside the good range ends this attempt; the next call starts over with a
            // new context.
            if (!PA_CONTEXT_IS_GOOD(state)) {
                dropContext();
                return false;
            }
            // A connection still being made carries on at the next call.
            if (!turn(deadline))
                return false;
        }
    }

    /// Waits until `finished` holds or the deadline passes; the operation is cancelled then.
    template <typename Finished>
    bool await(pa_operation* operation, Clock::time_point deadline, Finished finished)
    {
        if (!operation)
            return false;
        // Stops when the callback has finished, when the operation is no longer running, or when
        // the deadline passes.
        while (!finished() && pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
            if (!turn(deadline))
                break;
        }
        const bool done = finished();
        // An unfinished operation is cancelled so its callback cannot later write into the
        // caller's struct, which lives on the caller's stack.
        if (!done)
            pa_operation_cancel(operation);
        pa_operation_unref(operation);
        return done;
    }

    std::optional<SinkReading> readDefaultSink(Clock::time_point deadline)
    {
        if (!connected(deadline))
            return std::nullopt;
        SinkReading reading;
        pa_operation* operation = pa_context_get_sink_info_by_name(context, defaultSink, readSink, &reading);
        // A sink that was never reported also yields nothing.
        if (!await(operation, deadline, [&] { return reading.finished; }) || !reading.found)
            return std::nullopt;
        return reading;
    }

    // start must issue the operation with readWriteResult and the given result; it reads context
    // directly, so the caller must have connected first.
    template <typename Start>
    bool write(Clock::time_point deadline, Start start)
    {
        WriteResult result;
        pa_operation* operation = start(&result);
        return await(operation, deadline, [&] { return result.finished; }) && result.succeeded;
    }

    Clock::time_point deadline() const { return Clock::now() + bound; }
};

PulseAudioOutput::PulseAudioOutput(QByteArray server, double timeoutSeconds)
    : m_client(std::make_unique<Client>(std::move(server), timeoutSeconds))
{
}

PulseAudioOutput::~PulseAudioOutput() = default;

std::optional<bool> PulseAudioOutput::isOutputMuted()
{
    const auto sink = m_client->readDefaultSink(m_client->deadline());
    if (!sink)
        return std::nullopt;
    return sink->muted;
}

bool PulseAudioOutput::setOutputMuted(bool muted)
{
    const auto deadline = m_client->deadline();
    // write does not connect by itself, and the lambda needs a live context.
    if (!m_client->connected(deadline))
        return false;
    return m_client->write(deadline, [&](WriteResult* result) {
        return pa_context_set_sink_mute_by_name(m_client->context, defaultSink, muted ? 1 : 0, readWriteResult, result);
    });
}

std::optional<float> PulseAudioOutput::outputVolume()
{
    const auto sink = m_client->readDefaultSink(m_client->deadline());
    if (!sink || !pa_cvolume_valid(&sink->volume))
        return std::nullopt;
    // PA_VOLUME_NORM is full volume (65536): a loudest channel of 32768 reads as 0.5, and a
    // boosted 98304 is capped at 1.0.
    return std::min(1.0f, float(pa_cvolume_max(&sink->volume)) / float(PA_VOLUME_NORM));
}

bool PulseAudioOutput::setOutputVolume(float volume)
{
    const auto deadline = m_client->deadline();
    // The read supplies the sink's index and current per-channel volumes; read and write share one
    // deadline, so the whole call stays within the bound.
    auto sink = m_client->readDefaultSink(deadline);
    if (!sink || !pa_cvolume_valid(&sink->volume))
        return false;
    // Scaling moves the loudest channel to the new level and keeps the balance between channels.
    const auto target = pa_volume_t(std::lround(double(clampLevel(volume)) * PA_VOLUME_NORM));
    pa_cvolume_scale(&sink->volume, target);
    return m_client->write(deadline, [&](WriteResult* result) {
        return pa_context_set_sink_volume_by_index(m_client->context, sink->index, &sink->volume, readWriteResult,
                                                   result);
    });
}
