/*
 * Watches one directory through inotify and reports its changes to a handler as FolderWatcher
 * event flags. open() makes a non-blocking inotify descriptor holding one watch. A QSocketNotifier
 * calls readEvents() whenever that descriptor becomes readable, and readEvents() drains every
 * queued event and merges their masks into one set of flags. cancel() stops the notifier and
 * closes the descriptor, and does nothing once it is closed.
 */
#include "platform/linux/InotifyFolderWatcher.h"

#include <QFile>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// IN_ONLYDIR makes adding the watch fail on anything but a directory, so open() returns null for a
// file.
constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MOVE_SELF | IN_DELETE_SELF
    | IN_UNMOUNT | IN_ONLYDIR;

// The kernel delivers IN_Q_OVERFLOW and IN_IGNORED without their being asked for. An overflow
// means events were lost, so it counts as a change of contents; IN_IGNORED means the watch is
// gone.
int eventsOf(uint32_t mask)
{
    int events = 0;
    if (mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_Q_OVERFLOW))
        events |= FolderWatcher::Write;
    if (mask & IN_MOVE_SELF)
        events |= FolderWatcher::Rename;
    if (mask & IN_DELETE_SELF)
        events |= FolderWatcher::Delete;
    if (mask & (IN_UNMOUNT | IN_IGNORED))
        events |= FolderWatcher::Revoke;
    return events;
}

} // namespace

std::unique_ptr<FolderWatcher> InotifyFolderWatcher::open(const QString& path, Handler handler)
{
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return nullptr;
    // On failure the descriptor is closed here, since no object exists yet to own it.
    if (::inotify_add_watch(fd, QFile::encodeName(path).constData(), kWatchMask) < 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<FolderWatcher>(new InotifyFolderWatcher(fd, std::move(handler)));
}

InotifyFolderWatcher::InotifyFolderWatcher(int fd, Handler handler)
    : m_fd(fd), m_handler(std::move(handler)), m_notifier(new QSocketNotifier(fd, QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { readEvents(); });
}

InotifyFolderWatcher::~InotifyFolderWatcher() { cancel(); }

void InotifyFolderWatcher::cancel()
{
    if (m_fd < 0)
        return;
    // The notifier is disabled before the close, so it never polls a descriptor number that may be
    // reused.
    m_notifier->setEnabled(false);
    ::close(m_fd);
    m_fd = -1;
}

void InotifyFolderWatcher::readEvents()
{
    // Drain everything pending and report it once, as a union.
    int events = 0;
    alignas(struct inotify_event) char buffer[8192];
    // The loop ends when read fails (EAGAIN on this non-blocking descriptor) or returns nothing;
    // EINTR retries.
    while (m_fd >= 0) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + offset);
            events |= eventsOf(event->mask);
            // Each record is the fixed header followed by len bytes of name, so the next record
            // starts after both.
            offset += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
        }
    }
    if (events != 0 && m_handler) {
        // The handler may cancel this watcher and hand it to deleteLater; copy what it needs.
        const Handler handler = m_handler;
        handler(events);
    }
}
