#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <optional>

/// The file-system calls the file tray makes. None of them ever follows a symbolic link that it
/// is given or meets on the way: a link is renamed, copied or removed as a link. Paths are held
/// as `LocalPath` has them, so a name that is not UTF-8 is reached byte for byte. The tray calls
/// them from its copy worker as well as from the main thread, so they must allow both at once.
class FileOps {
public:
    enum class Result { Ok, Exists, CrossDevice, Failed };

    struct Identity {
        uint64_t device = 0;
        uint64_t inode = 0;
        friend bool operator==(const Identity&, const Identity&) = default;
    };

    virtual ~FileOps() = default;

    /// The names of the folder's entries, hidden ones included ("." and ".." not), in no
    /// particular order and each with every byte kept (see `LocalPath`); none when the folder
    /// cannot be listed.
    virtual QStringList entryNames(const QString& folder) const = 0;
    /// True when something (also a dangling link) is at `path`.
    virtual bool exists(const QString& path) const = 0;
    /// The entry at `path` itself, not what a link points to; none when nothing is there.
    virtual std::optional<Identity> identity(const QString& path) const = 0;
    /// When the entry last arrived at `path` (created, renamed or moved there), in nanoseconds
    /// since the epoch; none when it cannot be read.
    virtual std::optional<int64_t> arrivalTime(const QString& path) const = 0;
    /// True for a folder (a link to one is not a folder).
    virtual bool isDirectory(const QString& path) const = 0;
    /// The size of a regular file (not of what a link points to); none for anything else.
    virtual std::optional<int64_t> fileSize(const QString& path) const = 0;

    /// Whether entries can be made in a folder now, and the room left for them.
    struct Room {
        enum class State { Writable, Missing, NotAFolder, ReadOnly };
        State state = State::Missing;
        /// Bytes the user may still write there; none when unknown.
        std::optional<int64_t> freeBytes;
    };
    /// The folder at `path`, following a link to it.
    virtual Room roomIn(const QString& path) const = 0;

    /// Renames `from` to `to` without ever replacing what is at `to` (Exists then).
    /// CrossDevice when the two lie on different file systems.
    virtual Result renameNoReplace(const QString& from, const QString& to) = 0;
    /// An entry a copy read, as it was when read: a later change of its content or a new entry
    /// in its place tells that the copy no longer holds it.
    struct CopiedEntry {
        Identity identity;
        /// Size and modification time; zero for a folder.
        int64_t size = 0;
        int64_t modified = 0;
        friend bool operator==(const CopiedEntry&, const CopiedEntry&) = default;
    };
    /// What one copy read, keyed by path below its source ("" for the source itself), as bytes.
    using CopyRecord = QHash<QByteArray, CopiedEntry>;

    /// Copies the entry at `from` (a folder with its contents) to `to`, which must not exist.
    /// Every write is checked and synced; FIFOs, devices and sockets inside a folder are left
    /// out. Each entry copied is added to `copied` when given. Once `stop` is set the copy ends
    /// soon, failing. On failure part of the copy may remain at `to`; the caller removes it.
    virtual Result copyTree(const QString& from, const QString& to, CopyRecord* copied = nullptr,
                            const std::atomic_bool* stop = nullptr) = 0;
    /// Removes the entry at `path`, a folder with its contents. Ok only when all of it is gone.
    virtual Result removeTree(const QString& path) = 0;
    /// Removes from the source of a copy exactly what the copy holds: each entry still as
    /// `copied` recorded it, and each folder that ends up empty. Anything else stays (what came
    /// in or changed meanwhile, and FIFOs, devices and sockets, which no copy carries), with the
    /// folders that hold it. Ok only when all of `path` is gone.
    virtual Result removeCopied(const QString& path, const CopyRecord& copied) = 0;
    /// Moves the entry into the user's home Trash, with the record that lets a file manager
    /// put it back. Fails, leaving the entry where it was, when the Trash cannot be made or
    /// written, or lies on another file system than the entry.
    virtual Result moveToTrash(const QString& path) = 0;
    /// Mends what a `moveToTrash` of an entry of `folder` cut short by the program's end left
    /// behind: the entry is where it was, and its record in the Trash, which would name nothing
    /// there, goes.
    virtual void removeUnfinishedTrashing(const QString& folder) = 0;
    /// Creates one folder, failing with Exists when anything is already at `path`.
    virtual Result makeDirectory(const QString& path) = 0;
    /// Makes the folder's list of entries durable (after a rename into it, say).
    virtual Result syncDirectory(const QString& path) = 0;
    /// Creates `path` and missing parents; the last one private to the user. Ok also when it exists.
    virtual Result makePrivatePath(const QString& path) = 0;
    /// The path with every link and "." or ".." resolved; empty when it cannot be resolved.
    virtual QString canonicalPath(const QString& path) const = 0;
};
