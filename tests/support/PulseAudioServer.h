#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <optional>

/// A private PulseAudio server with one null sink, in a temporary runtime folder, answering on
/// a socket of its own; `pactl` reads and sets what the server holds, as another client would.
class PulseAudioServer {
public:
    PulseAudioServer();
    ~PulseAudioServer();

    static bool isInstalled();

    /// Starts the server and waits until it answers; false (with `log()` saying why) otherwise.
    bool start();
    void kill();
    /// Freezes the server (it keeps its socket but answers nothing) or lets it go on.
    void pause();
    void resume();

    /// The address a client passes to reach this server.
    QByteArray address() const;
    QString log() const { return m_log; }

    /// Runs `pactl` against this server; its standard output, or nothing when it failed.
    std::optional<QString> pactl(const QStringList& arguments) const;
    /// The null sink's channel volumes in raw units (65536 = 100 %).
    QList<int> channelVolumes() const;
    std::optional<bool> muted() const;

private:
    QTemporaryDir m_runtime;
    QProcess m_process;
    QString m_log;
};
