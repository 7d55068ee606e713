#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

/// A small tmpfs mounted at a folder for one test (root only), which the test fills to its last
/// page and gives room again, as a user's disk fills up and is cleared. Unmounted when it goes.
class FullDisk {
public:
    explicit FullDisk(const QString& path, const char* size = "size=256k") : m_path(path)
    {
        QDir().mkpath(path);
        m_mounted = ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, size) == 0;
    }
    ~FullDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool isMounted() const { return m_mounted; }

    /// Writes a filler file until the file system refuses even one more byte; true when it did.
    bool fill()
    {
        const int fd = ::open(QFile::encodeName(fillerPath()).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC,
                              0600);
        if (fd < 0)
            return false;
        const QByteArray page(4096, 'f');
        while (::write(fd, page.constData(), size_t(page.size())) > 0) {
        }
        while (::write(fd, "f", 1) > 0) {
        }
        const bool full = errno == ENOSPC;
        ::close(fd);
        return full;
    }
    /// Removes the filler.
    void makeRoom() { QFile::remove(fillerPath()); }

private:
    QString fillerPath() const { return m_path + QStringLiteral("/.filler"); }

    QString m_path;
    bool m_mounted = false;
};
