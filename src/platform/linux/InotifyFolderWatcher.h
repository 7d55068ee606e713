#pragma once

#include "platform/FolderWatcher.h"

class QSocketNotifier;

/// A folder watcher on its own inotify descriptor.
class InotifyFolderWatcher : public FolderWatcher {
public:
    /// None when inotify or the watch cannot be set up (the folder is missing, say).
    static std::unique_ptr<FolderWatcher> open(const QString& path, Handler handler);
    ~InotifyFolderWatcher() override;

    int descriptor() const override { return m_fd; }
    void cancel() override;

private:
    InotifyFolderWatcher(int fd, Handler handler);
    void readEvents();

    int m_fd;
    Handler m_handler;
    QSocketNotifier* m_notifier;
};
