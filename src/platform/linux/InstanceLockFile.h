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
        /// The file cannot be opened or locked at all (a missing folder, something planted at the path).
        unavailable,
    };

    explicit InstanceLockFile(QString path);
    ~InstanceLockFile();
    InstanceLockFile(const InstanceLockFile&) = delete;
    InstanceLockFile& operator=(const InstanceLockFile&) = delete;

    /// Takes the lock without waiting.
    Result tryLock();
    const QString& path() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
};
