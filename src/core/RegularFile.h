#pragma once

#include "core/FileDescriptor.h"

#include <QByteArray>
#include <QString>

#include <optional>

/// A file named by someone else, which may be anything: it counts as open only when what was
/// opened is a regular file (a pipe or device put there after any check of the name would block
/// or never end), opening never waits, and it is read only up to a bound. Safe off the main thread.
class RegularFile {
public:
    enum class Links { follow, refuse };

    /// Opens `path` (a `LocalPath`), or with `Links::refuse` nothing when it is a link.
    explicit RegularFile(const QString& path, Links links = Links::follow);

    bool isOpen() const { return m_fd.valid(); }
    qint64 size() const { return m_size; }
    /// Its first `count` bytes, or all when it is shorter; nothing when not open.
    QByteArray head(qint64 count) const;
    /// All of it; nothing when it is not open, empty, longer than `limit` or cannot be read whole.
    std::optional<QByteArray> readAll(qint64 limit) const;

    /// The bytes of the regular file at `path`, at most `limit` of them (see `readAll`).
    static std::optional<QByteArray> read(const QString& path, qint64 limit, Links links = Links::follow);

private:
    /// Up to `count` bytes from the start.
    QByteArray readFromStart(qint64 count) const;

    FileDescriptor m_fd;
    qint64 m_size = 0;
};
