#include "core/AtomicFile.h"

#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <unistd.h>

std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& contents)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // WORKAROUND: QSaveFile only remembers errors of write() itself. A full disk often shows up
    // as a short write, or only when close() flushes the buffer, and commit() would then rename
    // the truncated file over the good one; it also ignores what fsync reports, where file systems
    // that allocate late say the disk is full. Check every step and cancel on any shortfall.
    const qint64 written = file.write(contents);
    if (written != contents.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        const QString reason = file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("short write");
        file.cancelWriting();
        return reason;
    }
    if (::fsync(file.handle()) != 0 && errno != EINVAL && errno != EROFS) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}
