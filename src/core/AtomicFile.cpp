#include "core/AtomicFile.h"

#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {
/// The failure of the step that just went wrong; `errno` is read first, before anything can change it.
FileWriteFailure failureOf(const QSaveFile& file, const QString& fallback)
{
    const int error = errno;
    return {error, file.error() != QFileDevice::NoError ? file.errorString() : fallback};
}
} // namespace

std::optional<FileWriteFailure> replaceFileAtomically(const QString& path, const QByteArray& contents)
{
    return replaceFileAtomically(path, QByteArrayList{contents});
}

std::optional<FileWriteFailure> replaceFileAtomically(const QString& path, const QByteArrayList& pieces)
{
    return replaceFileAtomically(path, [&pieces](const ContentSink& write) {
        for (const QByteArray& piece : pieces) {
            if (!write(piece))
                return;
        }
    });
}

std::optional<FileWriteFailure> replaceFileAtomically(const QString& path,
                                                      const std::function<void(const ContentSink&)>& produce)
{
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return failureOf(file, QStringLiteral("cannot create a file beside it"));
    // WORKAROUND: QSaveFile only remembers errors of write() itself. A full disk often shows up
    // as a short write, or only when close() flushes the buffer, and commit() would then rename
    // the truncated file over the good one; it also ignores what fsync reports, where file systems
    // that allocate late say the disk is full. Check every step and cancel on any shortfall.
    std::optional<FileWriteFailure> failure;
    produce([&](QByteArrayView piece) {
        if (failure)
            return false;
        errno = 0;
        if (file.write(piece.data(), piece.size()) != piece.size() || file.error() != QFileDevice::NoError)
            failure = failureOf(file, QStringLiteral("short write"));
        return !failure;
    });
    if (failure) {
        file.cancelWriting();
        return failure;
    }
    errno = 0;
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        const FileWriteFailure flushFailure = failureOf(file, QStringLiteral("short write"));
        file.cancelWriting();
        return flushFailure;
    }
    if (::fsync(file.handle()) != 0 && errno != EINVAL && errno != EROFS) {
        const int error = errno;
        file.cancelWriting();
        return FileWriteFailure{error, QString::fromLocal8Bit(std::strerror(error))};
    }
    errno = 0;
    if (!file.commit())
        return failureOf(file, QStringLiteral("cannot replace the file"));
    return std::nullopt;
}

std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& contents)
{
    if (auto failure = replaceFileAtomically(path, contents))
        return failure->reason;
    return std::nullopt;
}
