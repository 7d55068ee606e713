#pragma once

#include "platform/AudioOutput.h"

#include <QByteArray>

#include <memory>

/// The default sink of a PulseAudio server (PipeWire answers through its Pulse server too).
/// One connection is kept and made again lazily, at the next call, after it was lost. Each call
/// runs the client's event loop on the calling thread for at most `timeoutSeconds`, then gives
/// up and answers a failure.
class PulseAudioOutput final : public AudioOutput {
public:
    /// `server` in the client library's notation ("unix:/run/…/native"); empty for the user's
    /// usual server. No server is ever started on demand.
    explicit PulseAudioOutput(QByteArray server = {}, double timeoutSeconds = 0.15);
    ~PulseAudioOutput() override;

    std::optional<bool> isOutputMuted() override;
    bool setOutputMuted(bool muted) override;
    std::optional<float> outputVolume() override;
    bool setOutputVolume(float volume) override;

private:
    struct Client;
    std::unique_ptr<Client> m_client;
};
