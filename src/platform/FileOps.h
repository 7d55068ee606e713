#pragma once

#include <QString>

#include <cstdint>
#include <optional>

/// The file-system calls the file tray makes. None of them ever follows a symbolic link that it
/// is given or meets on the way: a link is renamed, copied or removed as a link.
class FileOps {
public:
    enum class Result { Ok, Exists, CrossDevice, Failed };

    struct Identity {
        uint64_t device = 0;
        uint64_t inode = 0;
        friend bool operator==(const Identity&, const Identity&) = default;
    };

    virtual ~FileOps() = default;

    /// True when something (also a dangling link) is at `path`.
    virtual bool exists(const QString& path) const = 0;
    /// The entry at `path` itself, not what a link points to; none when nothing is there.
    virtual std::optional<Identity> identity(const QString& path) const = 0;
    /// When the entry last arrived at `path` (created, renamed or moved there), in nanoseconds
    /// since the epoch; none when it cannot be read.
    virtual std::optional<int64_t> arrivalTime(const QString& path) const = 0;
    /// True for a folder (a link to one is not a folder).
    virtual bool isDirectory(const QString& path) const = 0;

    /// Renames `from` to `to` without ever replacing what is at `to` (Exists then).
    /// CrossDevice when the two lie on different file systems.
    virtual Result renameNoReplace(const QString& from, const QString& to) = 0;
    /// Copies the entry at `from` (a folder with its contents) to `to`, which must not exist.
    /// Every write is checked and synced; FIFOs, devices and sockets inside a folder are left
    /// out. On failure part of the copy may remain at `to`; the caller removes it.
    virtual Result copyTree(const QString& from, const QString& to) = 0;
    /// What `removeTree` does with FIFOs, devices and sockets inside a folder.
    enum class SpecialFiles { remove, keep };
    /// Removes the entry at `path`, a folder with its contents. Ok only when all of it is gone.
    /// With `keep`, FIFOs, devices and sockets stay, with the folders that hold them: the source
    /// of a move keeps what its copy had to leave out.
    virtual Result removeTree(const QString& path, SpecialFiles special = SpecialFiles::remove) = 0;
    /// Moves the entry to the user's Trash.
    virtual Result moveToTrash(const QString& path) = 0;
    /// Creates one folder, failing with Exists when anything is already at `path`.
    virtual Result makeDirectory(const QString& path) = 0;
    /// Makes the folder's list of entries durable (after a rename into it, say).
    virtual Result syncDirectory(const QString& path) = 0;
    /// Creates `path` and missing parents; the last one private to the user. Ok also when it exists.
    virtual Result makePrivatePath(const QString& path) = 0;
    /// The path with every link and "." or ".." resolved; empty when it cannot be resolved.
    virtual QString canonicalPath(const QString& path) const = 0;
};
