/*
 * Provides folder watchers whose events a test fires by hand, and a factory that builds them with
 * rising descriptors and keeps a guarded pointer to each one. A watcher counts as cancelled once
 * its descriptor goes negative, and a cancelled watcher ignores emitted events.
 */
#pragma once

#include "platform/FolderWatcher.h"

#include <QList>
#include <QPointer>

/// A folder watcher that reports only what a test makes it report.
class FakeFolderWatcher : public FolderWatcher {
public:
    FakeFolderWatcher(QString path, Handler handler, int fd)
        : m_path(std::move(path)), m_handler(std::move(handler)), m_fd(fd)
    {
    }
    int descriptor() const override { return m_fd; }
    void cancel() override { m_fd = -1; }
    bool isCancelled() const { return m_fd < 0; }
    const QString& path() const { return m_path; }
    void emitEvents(int events)
    {
        if (m_fd >= 0 && m_handler) {
            // The handler is copied before the call, so it stays alive even if calling it destroys
            // this watcher.
            const Handler handler = m_handler;
            handler(events);
        }
    }

private:
    QString m_path;
    Handler m_handler;
    int m_fd;
};

/// Makes fake watchers and keeps track of them; `failOpen` makes the next opens fail.
class FakeFolderWatcherFactory {
public:
    bool failOpen = false;
    QList<QPointer<FakeFolderWatcher>> made;

    FolderWatcherFactory factory()
    {
        return [this](const QString& path, FolderWatcher::Handler handler) -> std::unique_ptr<FolderWatcher> {
            if (failOpen)
                return nullptr;
            auto watcher = std::make_unique<FakeFolderWatcher>(path, std::move(handler), m_nextFd++);
            made << QPointer<FakeFolderWatcher>(watcher.get());
            return watcher;
        };
    }
    // The entries in made are guarded pointers, so once the newest watcher is destroyed this
    // returns null rather than a dangling pointer.
    FakeFolderWatcher* current() const { return made.isEmpty() ? nullptr : made.last().data(); }

private:
    int m_nextFd = 1000;
};
