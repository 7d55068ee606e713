#pragma once

#include "platform/FolderWatcher.h"

#include <QString>

class FileOps;
class FileRevealer;
class Thumbnailer;

/// What the tray works with. Anything left empty is the real thing, made by the controller.
struct ShelfServices {
    FileOps* fileOps = nullptr;
    Thumbnailer* thumbnailer = nullptr;
    FileRevealer* revealer = nullptr;
    FolderWatcherFactory watcherFactory;
    /// The tray folder; empty: "Quillhaven/FileTray" under the XDG data home.
    QString trayDir;
    /// Where "New Folder" goes; empty: the user's Desktop folder.
    QString desktopDir;
};
