/*
 * Keeps a second copy of the program from running, first per session and then per settings folder.
 * claim asks the session bus for a well-known name. If another process owns it, that process is
 * asked to show its settings and the launch is told to leave. If the bus cannot be used, a lock
 * file in the runtime folder stands in. A separate lock beside the settings then catches a copy in
 * another session; won locks are kept in members for the guard's lifetime.
 */
#include "platform/linux/SessionInstanceGuard.h"

#include "platform/linux/StandardErrorSystemLog.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Every diagnostic goes to standard error behind the program's prefix.
void say(const QString& line)
{
    StandardErrorSystemLog().write(QStringLiteral("Quillhaven: ") + line);
}

} // namespace

SessionInstanceGuard::SessionInstanceGuard(QDBusConnection bus, QString lockDirectory, QString settingsLockPath,
                                           QObject* parent)
    : InstanceGuard(parent),
      m_bus(std::move(bus)),
      m_lockDirectory(std::move(lockDirectory)),
      m_settingsLockPath(std::move(settingsLockPath))
{
}

SessionInstanceGuard::~SessionInstanceGuard()
{
    // Only a guard that won the name unregisters it, so a launch that lost never touches the
    // running copy's registration.
    if (m_ownsName) {
        m_bus.unregisterObject(QString::fromLatin1(objectPath));
        m_bus.interface()->unregisterService(QString::fromLatin1(serviceName));
    }
}

QString SessionInstanceGuard::standardLockDirectory()
{
    // An empty result makes claimLockFile start without any check.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

InstanceGuard::Claim SessionInstanceGuard::claim()
{
    // The session first: a second launch in this session hands over to the copy running here.
    if (claimSession() == Claim::heldElsewhere)
        return Claim::heldElsewhere;
    return claimSettingsFolder();
}

InstanceGuard::Claim SessionInstanceGuard::claimSession()
{
    switch (claimBusName()) {
    case BusClaim::claimed:
        return Claim::claimed;
    case BusClaim::heldElsewhere:
        askRunningCopyToShowSettings();
        return Claim::heldElsewhere;
    // Without a usable bus name, the session is guarded by a lock file instead.
    case BusClaim::unavailable:
        break;
    }
    return claimLockFile();
}

SessionInstanceGuard::BusClaim SessionInstanceGuard::claimBusName()
{
    if (!m_bus.isConnected() || !m_bus.interface())
        return BusClaim::unavailable;
    const QString path = QString::fromLatin1(objectPath);
    // The object is in place before the name is ours, so a launch that finds the name finds the call.
    if (!m_bus.registerObject(path, this, QDBusConnection::ExportScriptableSlots))
        return BusClaim::unavailable;
    // DontQueueService makes the request fail at once instead of waiting in line, and
    // DontAllowReplacement keeps a later launch from taking the name over.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = m_bus.interface()->registerService(
        QString::fromLatin1(serviceName), QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_ownsName = true;
        return BusClaim::claimed;
    }
    // The object is withdrawn whenever the name was not won, so nothing stays exported on this
    // connection.
    m_bus.unregisterObject(path);
    // A valid ServiceNotRegistered reply means another connection already owns the name; an error
    // reply is logged and falls through to the lock file.
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceNotRegistered)
        return BusClaim::heldElsewhere;
    say(QStringLiteral("the session bus refused the name %1 (%2); falling back to a lock file")
            .arg(QString::fromLatin1(serviceName), reply.error().message()));
    return BusClaim::unavailable;
}

void SessionInstanceGuard::askRunningCopyToShowSettings()
{
    const QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(serviceName), QString::fromLatin1(objectPath),
                                       QString::fromLatin1(interfaceName), QStringLiteral("ShowSettings"));
    // Blocks for at most askTimeoutMs; the outcome is only logged, and the launch leaves as
    // heldElsewhere either way.
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, askTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        say(QStringLiteral("already running; the running copy was asked to show its settings window"));
    else
        say(QStringLiteral("already running; the running copy did not answer the request to show its settings "
                           "window (%1)")
                .arg(reply.errorMessage()));
}

InstanceGuard::Claim SessionInstanceGuard::claimLockFile()
{
    // A session lock never stops the start unless another copy holds it: its unusable case also
    // answers claimed.
    if (m_lockDirectory.isEmpty()) {
        say(QStringLiteral("no session bus and no runtime folder; starting without checking for a running copy"));
        return Claim::claimed;
    }
    // The lock beside the settings still keeps a second copy from writing them.
    return claimLock(m_lockDirectory + QStringLiteral("/Quillhaven.lock"), m_lockFile,
                     {QStringLiteral("already running (it holds %1); without a session bus it cannot be asked to "
                                     "show its settings window"),
                      QStringLiteral("cannot lock %1 (%2); starting without checking for a running copy"),
                      QStringLiteral("cannot use the lock file %1 (%2); starting without checking for a running "
                                     "copy")},
                     Claim::claimed);
}

InstanceGuard::Claim SessionInstanceGuard::claimSettingsFolder()
{
    if (m_settingsLockPath.isEmpty())
        return Claim::claimed;
    // The lock's folder may not exist yet, so it is created before the lock is tried.
    QDir().mkpath(QFileInfo(m_settingsLockPath).absolutePath());
    // Here an unusable lock means refused, since a copy in another session over the same settings
    // could not be detected.
    return claimLock(m_settingsLockPath, m_settingsLock,
                     {QStringLiteral("already running in another session over the same settings (it holds %1); "
                                     "leaving, so that one copy writes them"),
                      QStringLiteral("cannot lock %1 (%2); starting without checking for a copy in another "
                                     "session"),
                      QStringLiteral("cannot use the lock file %1 (%2), so a copy in another session over the same "
                                     "settings would go unseen; leaving without writing them")},
                     Claim::refused);
}

InstanceGuard::Claim SessionInstanceGuard::claimLock(const QString& path, std::unique_ptr<InstanceLockFile>& holder,
                                                     const LockWords& words, Claim unusableClaim)
{
    // The new lock is moved into holder only when it was taken, which keeps it alive for the
    // guard's life; in every other case it is destroyed on return.
    auto lockFile = std::make_unique<InstanceLockFile>(path);
    switch (lockFile->tryLock()) {
    case InstanceLockFile::Result::locked:
        holder = std::move(lockFile);
        return Claim::claimed;
    case InstanceLockFile::Result::heldElsewhere:
        // The held text takes only the path; the noLocks and unusable texts also take the lock's
        // problem.
        say(words.held.arg(path));
        return Claim::heldElsewhere;
    case InstanceLockFile::Result::noLocks:
        // No copy anywhere can lock there: refusing would only keep the program from ever starting.
        say(words.noLocks.arg(path, lockFile->problem()));
        return Claim::claimed;
    case InstanceLockFile::Result::unusable:
        break;
    }
    say(words.unusable.arg(path, lockFile->problem()));
    // The caller picks this answer: claimed for the session lock, refused for the settings lock.
    return unusableClaim;
}

// Reached over the bus by another launch's ShowSettings call; it only emits the signal for the
// rest of the program to act on.
void SessionInstanceGuard::ShowSettings()
{
    emit showSettingsRequested();
}
