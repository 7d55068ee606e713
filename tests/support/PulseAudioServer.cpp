/*
 * Runs a pulseaudio child whose home, runtime and config folders lie in one temporary folder, with
 * a null sink named qh_test and a native socket at "<folder>/native" that needs no authentication.
 * `start` polls `pactl info` until the server answers, and every query runs a separate pactl
 * process against that socket. `pause` and `resume` stop and continue the server with signals, and
 * `kill` continues it before killing it.
 */
#include "support/PulseAudioServer.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <csignal>

PulseAudioServer::PulseAudioServer() = default;

// The server must not outlive the test object.
PulseAudioServer::~PulseAudioServer() { kill(); }

bool PulseAudioServer::isInstalled()
{
    return !QStandardPaths::findExecutable("pulseaudio").isEmpty() && !QStandardPaths::findExecutable("pactl").isEmpty();
}

// For example "unix:/tmp/abc/native", the same path given as socket= in `start`.
QByteArray PulseAudioServer::address() const { return "unix:" + (m_runtime.path() + "/native").toUtf8(); }

bool PulseAudioServer::start()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", m_runtime.path());
    environment.insert("XDG_RUNTIME_DIR", m_runtime.path());
    environment.insert("XDG_CONFIG_HOME", m_runtime.path() + "/config");
    // Without these the server finds no session bus or X display in its environment.
    environment.remove("DBUS_SESSION_BUS_ADDRESS");
    environment.remove("DISPLAY");
    m_process.setProcessEnvironment(environment);
    // Merged channels let `m_log` hold both streams when startup fails.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // -n skips the default startup script, so only the two modules listed are loaded; an exit idle
    // time of -1 keeps the server up with no clients.
    m_process.start("pulseaudio", {"--daemonize=no", "-n", "--exit-idle-time=-1", "--use-pid-file=no",
                                   "--log-target=stderr", "--load=module-null-sink sink_name=qh_test",
                                   "--load=module-native-protocol-unix auth-anonymous=1 socket=" + m_runtime.path() +
                                       "/native"});
    if (!m_process.waitForStarted(5000)) {
        m_log = m_process.errorString();
        return false;
    }
    // The server takes a moment to open its socket; wait for a real answer.
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (pactl({"info"}))
            return true;
        // A server that exited will never answer, so waiting out the 10 s deadline is skipped.
        if (m_process.state() != QProcess::Running)
            break;
        QThread::msleep(20);
    }
    m_log = QString::fromLocal8Bit(m_process.readAll());
    return false;
}

void PulseAudioServer::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    resume();
    m_process.kill();
    m_process.waitForFinished(5000);
}

void PulseAudioServer::pause() { ::kill(pid_t(m_process.processId()), SIGSTOP); }

void PulseAudioServer::resume() { ::kill(pid_t(m_process.processId()), SIGCONT); }

std::optional<QString> PulseAudioServer::pactl(const QStringList& arguments) const
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // pactl gets the same home and config folder as the server rather than the user's.
    environment.insert("HOME", m_runtime.path());
    environment.insert("XDG_CONFIG_HOME", m_runtime.path() + "/config");
    process.setProcessEnvironment(environment);
    process.start("pactl", QStringList{"--server", QString::fromUtf8(address())} + arguments);
    // A timeout after 10 s, a crash or a non-zero exit code all give nullopt; empty output still
    // counts as a result.
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QList<int> PulseAudioServer::channelVolumes() const
{
    QList<int> volumes;
    const auto output = pactl({"get-sink-volume", "qh_test"});
    if (!output)
        return volumes;
    // "Volume: front-left: 36864 /  56% / -14.99 dB,   front-right: 36864 /  56% / -14.99 dB"
    static const QRegularExpression channel(R"(:\s*(\d+)\s*/)");
    // Only the first line is searched; in the sample line the pattern matches ": 36864 /" twice
    // and gives [36864, 36864], while "Volume:" followed by a name does not match.
    for (auto match = channel.globalMatch(output->section('\n', 0, 0)); match.hasNext();)
        volumes.append(match.next().captured(1).toInt());
    return volumes;
}

std::optional<bool> PulseAudioServer::muted() const
{
    const auto output = pactl({"get-sink-mute", "qh_test"});
    if (!output)
        return std::nullopt;
    // Any text other than exactly "Mute: yes" after trimming reads as unmuted.
    return output->trimmed() == "Mute: yes";
}
