#pragma once

#include "platform/FolderWatcher.h"

#include <QString>

class FileOps;
class FileRevealer;
class SystemLog;
class Thumbnailer;

/// What the tray works with. Anything left empty is the real thing, made by the controller.
struct ShelfServices {
    FileOps* fileOps = nullptr;
    Thumbnailer* thumbnailer = nullptr;
    FileRevealer* revealer = nullptr;
    /// Where failures the user is not shown go (an entry that could not be trashed).
    SystemLog* log = nullptr;
    FolderWatcherFactory watcherFactory;
    /// The tray folder; empty: "Quillhaven/FileTray" under the XDG data home.
    QString trayDir;
    /// Where "New Folder" goes; empty: the user's Desktop folder.
    QString desktopDir;
};
