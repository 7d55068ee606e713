#pragma once

#include "core/JsonFileUserDefaults.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <csignal>
#include <algorithm>

/// A user's home of the test's own, past the first launch, and the session the real program runs
/// in (the test's private bus, the X server of its DISPLAY). The including test defines
/// QUILLHAVEN_BINARY.
struct ProgramSession {
    QTemporaryDir home;
    QProcessEnvironment environment;

    explicit ProgramSession(const QString& busAddress)
    {
        const QString runtime = home.filePath("runtime");
        QDir().mkpath(configHome() + "/Quillhaven");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        JsonFileUserDefaults(defaultsPath()).setBool("hasOnboarded", true);
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.path());
        environment.insert("XDG_CONFIG_HOME", configHome());
        environment.insert("XDG_DATA_HOME", dataHome());
        environment.insert("XDG_RUNTIME_DIR", runtime);
        environment.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("QT_LOGGING_RULES", "quillhaven.panel.info=true");
    }
    QString configHome() const { return home.filePath(".config"); }
    QString dataHome() const { return home.filePath(".local/share"); }
    QString defaultsPath() const { return configHome() + "/Quillhaven/defaults.json"; }

    void start(QProcess& app) const
    {
        app.setProcessEnvironment(environment);
        app.start(QStringLiteral(QUILLHAVEN_BINARY), {});
    }

    /// Sends the program SIGTERM: true when it then leaves cleanly (exit code 0) within
    /// `withinMs`; otherwise `why` says what happened instead (it is killed after 5 s).
    static bool quitsCleanlyWithin(QProcess& app, qint64 withinMs, QString& why)
    {
        QElapsedTimer sinceSignal;
        sinceSignal.start();
        ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
        if (!app.waitForFinished(int(std::max<qint64>(withinMs, 5000)))) {
            app.kill();
            app.waitForFinished();
            why = QStringLiteral("still running 5 s after SIGTERM");
            return false;
        }
        const qint64 took = sinceSignal.elapsed();
        if (app.exitStatus() != QProcess::NormalExit || app.exitCode() != 0)
            why = QStringLiteral("left with status %1, code %2").arg(int(app.exitStatus())).arg(app.exitCode());
        else if (took >= withinMs)
            why = QStringLiteral("exit took %1 ms").arg(took);
        return why.isEmpty();
    }
};
