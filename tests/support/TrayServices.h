#pragma once

#include "controllers/ShelfController.h"
#include "controllers/ShelfServices.h"
#include "core/ReleasableCaches.h"
#include "platform/fake/FakeFileRevealer.h"
#include "platform/fake/FakeFolderWatcher.h"
#include "platform/fake/FakeScreenProvider.h"
#include "platform/fake/FakeSystemLog.h"
#include "platform/fake/FakeThumbnailer.h"
#include "support/FaultyFileOps.h"

#include <QTest>

/// Everything the file tray works with: the real file system (with failures a test can inject)
/// and recording fakes for what lies outside the files.
struct TrayServices {
    FaultyFileOps ops;
    FakeThumbnailer thumbnailer;
    FakeFileRevealer revealer;
    FakeFolderWatcherFactory watchers;
    FakeSystemLog log;
    ReleasableCaches caches;
    /// No display unless a test lays one out.
    FakeScreenProvider screens;

    /// Every service set, over these folders; an empty `desktopDir` is the user's Desktop.
    ShelfServices over(const QString& trayDir, const QString& desktopDir)
    {
        ShelfServices services;
        services.fileOps = &ops;
        services.thumbnailer = &thumbnailer;
        services.revealer = &revealer;
        services.log = &log;
        services.screens = &screens;
        services.watcherFactory = watchers.factory();
        services.caches = &caches;
        services.trayDir = trayDir;
        services.desktopDir = desktopDir;
        return services;
    }
};

/// Waits until the tray's worker has done what it was given: drops taken in, evicted entries in
/// the Trash. False when something is still under way after `timeoutMs`.
inline bool trayWorkerDone(const ShelfController& shelf, int timeoutMs = 10000)
{
    return QTest::qWaitFor([&shelf] { return !shelf.isStoring() && !shelf.isEvicting(); }, timeoutMs);
}

/// Hands the tray one drop and waits until it has been taken in, and what it evicted has gone:
/// copies, moves and evictions run on the tray's worker. False when still under way after 10 s.
inline bool takeDrop(ShelfController& shelf, const QList<QUrl>& urls, bool move)
{
    shelf.addFiles(urls, move);
    return trayWorkerDone(shelf);
}
