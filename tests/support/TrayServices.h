#pragma once

#include "controllers/ShelfServices.h"
#include "platform/fake/FakeFileRevealer.h"
#include "platform/fake/FakeFolderWatcher.h"
#include "platform/fake/FakeSystemLog.h"
#include "platform/fake/FakeThumbnailer.h"
#include "support/FaultyFileOps.h"

/// Everything the file tray works with: the real file system (with failures a test can inject)
/// and recording fakes for what lies outside the files.
struct TrayServices {
    FaultyFileOps ops;
    FakeThumbnailer thumbnailer;
    FakeFileRevealer revealer;
    FakeFolderWatcherFactory watchers;
    FakeSystemLog log;

    /// Every service set, over these folders; an empty `desktopDir` is the user's Desktop.
    ShelfServices over(const QString& trayDir, const QString& desktopDir)
    {
        ShelfServices services;
        services.fileOps = &ops;
        services.thumbnailer = &thumbnailer;
        services.revealer = &revealer;
        services.log = &log;
        services.watcherFactory = watchers.factory();
        services.trayDir = trayDir;
        services.desktopDir = desktopDir;
        return services;
    }
};
