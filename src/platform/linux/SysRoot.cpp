/*
 * Reads kernel files under a root prefix. A path is the root followed by the absolute path,
 * encoded to native bytes, and `readFile` reads it in full with a size limit. A missing or
 * unreadable file, or one that is too large, gives nothing.
 */
#include "platform/linux/SysRoot.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

SysRoot::SysRoot(QString root) : m_root(std::move(root))
{
    // Trailing slashes are removed, so "/" becomes empty and "/fixture/" joined with "/proc/x"
    // gives "/fixture/proc/x".
    while (m_root.endsWith(QLatin1Char('/')))
        m_root.chop(1);
}

QByteArray SysRoot::nativePath(const QString& absolute) const { return QFile::encodeName(path(absolute)); }

std::optional<QByteArray> SysRoot::read(const QString& absolute, qsizetype maxBytes) const
{
    return readFile(nativePath(absolute), maxBytes);
}

std::optional<QByteArray> SysRoot::readLine(const QString& absolute) const
{
    // A line longer than 4096 bytes, before its newline, makes the whole read fail.
    auto content = read(absolute, 4096);
    if (!content)
        return std::nullopt;
    const qsizetype end = content->indexOf('\n');
    if (end >= 0)
        content->truncate(end);
    return content->trimmed();
}

std::optional<QByteArray> SysRoot::readFile(const QByteArray& nativePath, qsizetype maxBytes)
{
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    QByteArray content;
    qsizetype used = 0;
    bool failed = false;
    for (;;) {
        // Whenever less than 4096 bytes are free, the buffer grows by 8192.
        if (content.size() - used < 4096)
            content.resize(content.size() + 8192);
        const ssize_t got = ::read(fd, content.data() + used, static_cast<size_t>(content.size() - used));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            failed = true;
            break;
        }
        if (got == 0)
            break;
        used += got;
        // Exactly `maxBytes` is accepted. Anything larger gives nothing rather than a cut-off
        // prefix.
        if (used > maxBytes) {
            failed = true;
            break;
        }
    }
    ::close(fd);
    if (failed)
        return std::nullopt;
    content.truncate(used);
    return content;
}
