#pragma once

#include "platform/InstanceGuard.h"
#include "platform/linux/InstanceLockFile.h"

#include <QDBusConnection>
#include <QString>

#include <memory>

/// The running copy owns the application's well-known name on the session bus, "com.local.Quillhaven",
/// asked for without queueing: the bus frees the name with the process, so a crash never blocks
/// the next start. The owner serves one call, `ShowSettings` without arguments, on its own object
/// path and interface; every other call is refused and does nothing. A later launch makes that
/// call, waiting a moment at most, and leaves.
///
/// Without a session bus (or when the bus refuses the name) the claim is an exclusive lock on a
/// file in the user's runtime folder instead; a launch that finds it held leaves without a word
/// to the running copy, which cannot be reached. When neither can be had the program runs: a
/// second copy is a lesser harm than a program that never starts.
///
/// Copies in different sessions (two logins of one user, a nested session) find each other by a
/// second lock, on a file beside the settings file: each copy rewrites that whole file, so only
/// one may run over it. A copy that finds it held leaves. So does one that cannot take it where
/// a lock is possible (a folder, a link or a FIFO at its path, a read-only folder): it could not
/// tell whether another copy writes the settings. Only where the file system offers no locks at
/// all does the program run without it.
///
/// One line on standard error tells why a launch left.
class SessionInstanceGuard : public InstanceGuard {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.local.Quillhaven.Application")
public:
    static constexpr const char* serviceName = "com.local.Quillhaven";
    static constexpr const char* objectPath = "/com/local/Quillhaven";
    static constexpr const char* interfaceName = "com.local.Quillhaven.Application";
    static constexpr int askTimeoutMs = 500;

    /// `bus` may be disconnected (no session bus); `lockDirectory` is where the lock file goes then.
    /// `settingsLockPath` is the lock file beside the settings file; empty takes no such lock.
    explicit SessionInstanceGuard(QDBusConnection bus = QDBusConnection::sessionBus(),
                                  QString lockDirectory = standardLockDirectory(), QString settingsLockPath = {},
                                  QObject* parent = nullptr);
    ~SessionInstanceGuard() override;

    Claim claim() override;

    /// The user's runtime folder (`$XDG_RUNTIME_DIR`).
    static QString standardLockDirectory();

public slots:
    // The one call a later launch makes; exported on the bus, nothing else of this object is.
    // Public because the bus dispatches public slots only.
    Q_SCRIPTABLE void ShowSettings();

private:
    enum class BusClaim { claimed, heldElsewhere, unavailable };
    Claim claimSession();
    BusClaim claimBusName();
    Claim claimLockFile();
    Claim claimSettingsFolder();
    /// The words a launch says when it cannot take a lock file: held elsewhere, without locks on
    /// its file system, or unusable. %1 is the path, %2 (the last two) the reason.
    struct LockWords {
        QString held;
        QString noLocks;
        QString unusable;
    };
    /// Takes the lock file at `path` into `holder`; says why where it cannot. `unusableClaim` is
    /// the claim when something stands in the lock's way.
    Claim claimLock(const QString& path, std::unique_ptr<InstanceLockFile>& holder, const LockWords& words,
                    Claim unusableClaim);
    void askRunningCopyToShowSettings();

    QDBusConnection m_bus;
    QString m_lockDirectory;
    bool m_ownsName = false;
    std::unique_ptr<InstanceLockFile> m_lockFile;
    QString m_settingsLockPath;
    std::unique_ptr<InstanceLockFile> m_settingsLock;
};
