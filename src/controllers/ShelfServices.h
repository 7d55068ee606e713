#pragma once

#include "platform/FolderWatcher.h"

#include <QString>

class FileOps;
class FileRevealer;
class ReleasableCaches;
class ScreenProvider;
class SystemLog;
class Thumbnailer;

/// What the file tray works with, none owned: the composition root hands in the real services,
/// tests fakes. Every service and the tray folder must be set.
struct ShelfServices {
    FileOps* fileOps = nullptr;
    Thumbnailer* thumbnailer = nullptr;
    FileRevealer* revealer = nullptr;
    /// Where failures the user is not shown go (an entry that could not be trashed).
    SystemLog* log = nullptr;
    /// The displays, whose main one sets the pixel size of thumbnails and previews.
    ScreenProvider* screens = nullptr;
    FolderWatcherFactory watcherFactory;
    /// The open island's caches, which the previews join: they go a short time after it closes.
    ReleasableCaches* caches = nullptr;
    /// The tray folder ("Quillhaven/FileTray" under the XDG data home in the program).
    QString trayDir;
    /// Where "New Folder" goes; empty: the user's Desktop folder, looked up each time, since its
    /// name can change while the program runs.
    QString desktopDir;

    /// Stops the program with a message naming the first field left unset.
    void requireComplete() const;
};
