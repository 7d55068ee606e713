#include "platform/linux/InstanceLockFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // Never follows a link and never blocks on a FIFO planted at the path.
    const int fd = ::open(QFile::encodeName(m_path).constData(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return Result::unavailable;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Result::unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? Result::heldElsewhere : Result::unavailable;
    }
    m_fd = fd;
    return Result::locked;
}
