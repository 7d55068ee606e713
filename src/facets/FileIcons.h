#pragma once

#include <QIcon>

class QString;

/// The file manager's icon for the entry at `path` (a `LocalPath`): its type's icon from the icon
/// theme, or the style's file or folder icon. One icon per kind of file is made and kept (making
/// one loads its image files), so a tray of forty photos asks once. A name that is not UTF-8, out
/// of Qt's reach, gets the style's icon for a file or a folder. Main thread only.
QIcon fileIcon(const QString& path);
