/*
 * Keeps a non-blocking descriptor only when fstat shows a regular file, along with the size seen
 * then. Every read uses pread from offset zero, so reads share no file position and may come in
 * any order.
 */
#include "core/RegularFile.h"

#include "core/LocalPath.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

RegularFile::RegularFile(const QString& path, Links links)
{
    // O_NONBLOCK keeps open from waiting on a FIFO; O_NOFOLLOW makes open fail when the final
    // component is a symlink.
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (links == Links::refuse ? O_NOFOLLOW : 0);
    FileDescriptor fd(::open(LocalPath::toBytes(path).constData(), flags));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return;
    m_fd = std::move(fd);
    m_size = info.st_size;
}

QByteArray RegularFile::readFromStart(qint64 count) const
{
    QByteArray bytes(qsizetype(std::max<qint64>(0, count)), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(m_fd.get(), bytes.data() + done, size_t(bytes.size() - done), off_t(done));
        // An interrupted read is retried; end of file or an error stops the loop with what was
        // read so far.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    bytes.truncate(done);
    return bytes;
}

QByteArray RegularFile::head(qint64 count) const
{
    return isOpen() ? readFromStart(std::min(count, m_size)) : QByteArray();
}

std::optional<QByteArray> RegularFile::readAll(qint64 limit) const
{
    if (!isOpen() || m_size <= 0 || m_size > limit)
        return std::nullopt;
    QByteArray bytes = readFromStart(m_size);
    // A file that shrank after opening reads short and is refused.
    if (bytes.size() != m_size)
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> RegularFile::read(const QString& path, qint64 limit, Links links)
{
    return RegularFile(path, links).readAll(limit);
}
