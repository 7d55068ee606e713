#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

/// This test's own executable started again as a second X client (a drag source, a drop target
/// in another process). Its standard error goes to the test's, its standard output carries what
/// it reports, one line at a time, the first being "ready" once its window is exposed on the X
/// server (mapped, so the pointer and drags meet it); it is killed with this object.
class SecondClient {
public:
    explicit SecondClient(const QStringList& arguments)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(), arguments);
    }
    ~SecondClient()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    SecondClient(const SecondClient&) = delete;
    SecondClient& operator=(const SecondClient&) = delete;

    /// Waits until the client's window is exposed; false when it did not start or said
    /// something else first.
    bool waitUntilReady()
    {
        return m_process.waitForStarted() && m_process.waitForReadyRead(10000)
               && m_process.readLine().trimmed() == QByteArray("ready");
    }
    bool canReadLine() const { return m_process.canReadLine(); }
    QByteArray readLine() { return m_process.readLine().trimmed(); }

private:
    QProcess m_process;
};
