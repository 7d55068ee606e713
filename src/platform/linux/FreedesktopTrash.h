#pragma once

#include "platform/FileOps.h"

#include <QString>

/// The user's home Trash in the freedesktop layout: `files/` holds what was trashed and `info/`
/// one `.trashinfo` record for each, with its original path and when it was trashed, so that
/// a file manager can put it back.
class FreedesktopTrash {
public:
    /// "Trash" under the XDG data home.
    static QString homeTrashPath();

    explicit FreedesktopTrash(QString trashPath = homeTrashPath());

    /// Moves the entry (a link as a link) into the Trash under a free name, its record written
    /// and synced first. Makes the Trash's folders, private to the user, when missing. Fails,
    /// with the entry where it was and no record left, when the Trash cannot be made or written
    /// or lies on another file system than the entry (CrossDevice then).
    FileOps::Result moveToTrash(const QString& path) const;
    /// Removes the records of entries from `folder` that never reached the Trash: a program that
    /// ended between writing a record and moving its entry in leaves the entry where it was and
    /// the record alone. Records younger than `kUnfinishedAgeSeconds` are left, as another program may
    /// still be moving their entry in.
    void removeUnfinishedRecords(const QString& folder) const;

    static constexpr int kUnfinishedAgeSeconds = 60;

private:
    QString m_trashPath;
};
