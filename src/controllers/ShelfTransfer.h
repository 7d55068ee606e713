#pragma once

#include "platform/FileOps.h"

#include <QString>

#include <atomic>

/// Puts entries into a folder under a free name ("name", then "base 1.ext", "base 2.ext", …):
/// nothing there is ever overwritten, a copy is written under a hidden partial name and renamed
/// into place only when complete, and a move across file systems deletes from its source only
/// what its complete copy holds. It keeps no state, so the tray's copy worker uses it as well as
/// the main thread.
///
/// Once `stop` is set it touches the file system no more: a copy under way ends, failing, and its
/// partial copy is left to whoever set the flag (the program may be quitting, its file operations
/// about to go).
class ShelfTransfer {
public:
    /// Names that start with this are copies under way (or left behind by a program that died).
    static QString partialPrefix() { return QStringLiteral(".quillhaven-partial-"); }

    explicit ShelfTransfer(FileOps& fileOps, const std::atomic_bool* stop = nullptr);

    /// Stores `source` (a path) into `folder` under a free name taken from `name`: copied, or
    /// moved when `move` (renamed, else copied and then removed from its source). A source
    /// `alreadyInFolder` is only ever renamed. Returns where it went, empty when it was not stored
    /// (its source then untouched).
    QString store(const QString& source, const QString& name, bool move, bool alreadyInFolder, const QString& folder);
    /// Renames `from` into `folder` as `name` (or the next free numbered name when `numbered`).
    QString placeByRename(const QString& from, const QString& folder, const QString& name, bool numbered);
    /// Copies `from` into `folder` the same way; what the copy read goes to `copied` when given.
    QString copyInto(const QString& from, const QString& folder, const QString& name, bool numbered,
                     FileOps::CopyRecord* copied = nullptr);
    /// Copies `from` into `folder`, then removes from `from` what the copy holds.
    QString moveByCopy(const QString& from, const QString& folder, const QString& name, bool numbered);

private:
    bool stopped() const;

    FileOps& m_fileOps;
    const std::atomic_bool* m_stop;
};
