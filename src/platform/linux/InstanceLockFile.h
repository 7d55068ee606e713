#pragma once

#include <QString>

/// An exclusive `flock` on a file, held while this object lives. The kernel drops the lock with
/// the last descriptor, so a crashed holder never blocks the next one; the descriptor is closed
/// on exec, so a program we start never inherits the lock and outlives us holding it.
class InstanceLockFile {
public:
    enum class Result {
        locked,
        /// Another open of the file holds the lock.
        heldElsewhere,
        /// The file system offers no locks at all (some network and user-space file systems).
        noLocks,
        /// The file cannot be made, opened or locked: a missing or read-only folder, something
        /// other than a file planted at the path. `problem` says which.
        unusable,
    };

    explicit InstanceLockFile(QString path);
    ~InstanceLockFile();
    InstanceLockFile(const InstanceLockFile&) = delete;
    InstanceLockFile& operator=(const InstanceLockFile&) = delete;

    /// Takes the lock without waiting.
    Result tryLock();
    const QString& path() const { return m_path; }
    /// Why the last `tryLock` gave no lock, in a few words ("it is a folder"); empty otherwise.
    const QString& problem() const { return m_problem; }

private:
    Result fail(int error);

    QString m_path;
    QString m_problem;
    int m_fd = -1;
};
