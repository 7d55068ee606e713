#pragma once

#include "support/PrivateDBus.h"
#include "support/PrivateXServer.h"
#include "support/ProgramSession.h"

#include <QProcess>
#include <QTest>

#include <optional>

/// The real program in a session of the test's own: a private X server (with a compositing
/// manager when asked), a private bus and a fresh home past the first launch, then the program
/// itself up to its first painted frame. The program is killed when this goes, if still running.
/// The including test defines QUILLHAVEN_BINARY.
class RunningProgram {
public:
    ~RunningProgram()
    {
        if (m_app.state() != QProcess::NotRunning) {
            m_app.kill();
            m_app.waitForFinished();
        }
    }

    /// Starts the X server and the bus, and makes the home: once, before `launch`.
    bool startSession(bool compositor = false)
    {
        if (!m_server.start() || (compositor && !m_server.startCompositor()) || m_bus.start().isEmpty())
            return false;
        m_session.emplace(m_bus.address());
        return m_session->home.isValid() && QFile::exists(m_session->defaultsPath());
    }

    /// The home and environment the program runs in; files a test puts there before `launch`
    /// are there at its start.
    const ProgramSession& session() const { return *m_session; }
    QString busAddress() const { return m_bus.address(); }

    /// Starts the program and waits until it has painted its first frame (30 s at most).
    bool launch()
    {
        m_session->start(m_app);
        if (!m_app.waitForStarted())
            return false;
        QByteArray errors;
        return QTest::qWaitFor([&] { return (errors += m_app.readAllStandardError()).contains("first frame painted"); },
                               30000);
    }

    QProcess& process() { return m_app; }
    /// The X server goes away under the program, as at the end of a desktop session.
    void stopXServer() { m_server.stop(); }

private:
    PrivateXServer m_server;
    PrivateDBus m_bus;
    std::optional<ProgramSession> m_session;
    QProcess m_app;
};
