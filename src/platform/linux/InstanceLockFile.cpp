#include "platform/linux/InstanceLockFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/// What stands at `path` instead of a file, in a few words; empty for a file or nothing.
QString plantedAt(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("it is a folder");
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("it is a symbolic link");
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("it is a FIFO");
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("it is no regular file");
    return {};
}

} // namespace

InstanceLockFile::InstanceLockFile(QString path) : m_path(std::move(path)) {}

InstanceLockFile::~InstanceLockFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

InstanceLockFile::Result InstanceLockFile::tryLock()
{
    if (m_fd >= 0)
        return Result::locked;
    m_problem.clear();
    // Never follows a link and never blocks on a FIFO planted at the path.
    const int fd = ::open(QFile::encodeName(m_path).constData(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return fail(errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(0);
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return Result::heldElsewhere;
        return fail(error);
    }
    m_fd = fd;
    return Result::locked;
}

InstanceLockFile::Result InstanceLockFile::fail(int error)
{
    if (error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS) {
        m_problem = QStringLiteral("the file system offers no locks");
        return Result::noLocks;
    }
    // A read-only folder or file system, a folder we may not write, and the like: the system's words.
    m_problem = plantedAt(m_path);
    if (m_problem.isEmpty())
        m_problem = QString::fromLocal8Bit(std::strerror(error ? error : EINVAL)).toLower();
    return Result::unusable;
}
