#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

/// Other X clients that take the clipboard (xclip, the tests' own owner programs), each kept
/// running until the test stops them all: an owner that leaves gives the clipboard up.
class ClipboardOwners {
public:
    ClipboardOwners() = default;
    ClipboardOwners(const ClipboardOwners&) = delete;
    ClipboardOwners& operator=(const ClipboardOwners&) = delete;
    ~ClipboardOwners() { stopAll(); }

    /// Starts `program` on this process's display, with `input` written to it and its input then
    /// closed (xclip takes the clipboard only once its input ends); none when it did not start.
    /// Its errors go to the test's own.
    QProcess* start(const QString& program, const QStringList& args, const QByteArray& input = {})
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(program, args);
        if (!process->waitForStarted(startTimeoutMs))
            return nullptr;
        if (!input.isNull()) {
            process->write(input);
            process->closeWriteChannel();
        }
        m_owners.push_back(std::move(process));
        return m_owners.back().get();
    }

    /// Ends every owner started and waits until each has gone.
    void stopAll()
    {
        for (auto& owner : m_owners) {
            owner->kill();
            owner->waitForFinished(startTimeoutMs);
        }
        m_owners.clear();
    }

private:
    static constexpr int startTimeoutMs = 5000;

    std::vector<std::unique_ptr<QProcess>> m_owners;
};
