#pragma once

#include <QIcon>

class QFileInfo;

/// The file manager's icon for the file: its type's icon from the icon theme, or the style's
/// file or folder icon. One icon per kind of file is made and kept (making one loads its image
/// files), so a tray of forty photos asks once. Main thread only.
QIcon fileIcon(const QFileInfo& info);
