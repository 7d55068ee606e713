/*
 * Copies, removes, renames and inspects files on Linux through POSIX calls. The tree walks open
 * each entry relative to its parent's descriptor, with O_NOFOLLOW and AT_SYMLINK_NOFOLLOW, so a
 * link is copied or removed as a link rather than entered. copyTree goes through copyEntry, which
 * picks copyRegularFile, copySymlink or copyDirectory by type. Each copied entry can be noted in a
 * CopyRecord under its path below the source, and removeCopied later deletes only entries that
 * still match that record. Renames never replace an existing target, even when renameat2 refuses
 * its flag, and trashing goes to FreedesktopTrash.
 */
#include "platform/linux/PosixFileOps.h"

#include "core/FileDescriptor.h"
#include "core/LocalPath.h"
#include "platform/linux/FreedesktopTrash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

// Each level of a folder copy holds two descriptors open; this keeps a deep tree well inside
// the process's descriptor limit.
constexpr int kMaxCopyDepth = 64;

// Every system call here takes the byte form that LocalPath::toBytes makes of a path.
QByteArray encoded(const QString& path) { return LocalPath::toBytes(path); }

// lstat, so a link describes itself and not its target; on failure errno is left for the caller,
// which exists relies on.
bool lstatPath(const QString& path, struct stat& st) { return ::lstat(encoded(path).constData(), &st) == 0; }

// One entry's outcome: Skipped lets a folder copy go on, Exists means the destination name was
// already taken, and copyTree turns both Skipped and Failed into failure.
enum class Step { Copied, Skipped, Exists, Failed };

/// Calls `visit` with each name in the open folder but "." and ".." while it returns true.
/// False when the folder cannot be listed to its end.
template <typename Visit>
bool forEachName(int folder, Visit visit)
{
    // closedir closes the descriptor that fdopendir took over, so the listing gets its own
    // duplicate and the caller's folder descriptor stays open for the openat calls on its
    // children.
    const int listingFd = ::dup(folder);
    if (listingFd < 0)
        return false;
    DIR* listing = ::fdopendir(listingFd);
    if (!listing) {
        ::close(listingFd);
        return false;
    }
    bool complete = true;
    // readdir returns null both at the end and on error, so errno is cleared before each call and
    // only a nonzero value after the loop marks a listing cut short.
    errno = 0;
    while (struct dirent* entry = ::readdir(listing)) {
        const char* name = entry->d_name;
        if (qstrcmp(name, ".") == 0 || qstrcmp(name, "..") == 0)
            continue;
        if (!visit(name)) {
            complete = false;
            break;
        }
        errno = 0;
    }
    complete = complete && errno == 0;
    ::closedir(listing);
    return complete;
}

// Identity is the device and inode; a non-folder also carries its size and its modification time
// in nanoseconds, so 3 s plus 7 ns becomes 3,000,000,007.
FileOps::CopiedEntry copiedEntryOf(const struct stat& st)
{
    FileOps::CopiedEntry entry{{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)}};
    // A folder's times change with every entry added to it; those of anything else only when
    // its content does.
    if (!S_ISDIR(st.st_mode)) {
        entry.size = st.st_size;
        entry.modified = int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    }
    return entry;
}

/// An entry's path below the source of a copy: empty for the source itself.
struct RelativePath {
    // Names joined by '/': the child "a" of the source is "a", and its child "b" is "a/b".
    QByteArray path;

    RelativePath child(const char* name) const { return {path.isEmpty() ? QByteArray(name) : path + '/' + name}; }
};

/// Notes what a copy read: the state taken before reading, so any change made while the copy
/// runs makes the entry differ from its record. Carries the flag that cuts the copy short.
struct CopyNotes {
    // May be null, in which case add records nothing.
    FileOps::CopyRecord* record;
    const std::atomic_bool* stop = nullptr;

    // Only the flag itself is read, so a relaxed load is enough; it is polled before each entry
    // and each chunk of a file.
    bool stopped() const { return stop && stop->load(std::memory_order_relaxed); }

    void add(const RelativePath& where, const struct stat& st) const
    {
        if (record)
            record->insert(where.path, copiedEntryOf(st));
    }
};

// Declared ahead because copyDirectory copies its children through it.
Step copyEntry(int srcDir, const char* srcName, int dstDir, const char* dstName, const RelativePath& where,
               const CopyNotes& notes, int depth);

// The type is checked again on the opened descriptor, so a non-regular entry that replaced the
// file after copyEntry's fstatat is skipped instead of read; O_NONBLOCK is then cleared so the
// reads below block as usual.
Step copyRegularFile(int srcDir, const char* srcName, int dstDir, const char* dstName, const RelativePath& where,
                     const CopyNotes& notes)
{
    // O_NONBLOCK so that a FIFO swapped in after the type check cannot block the open.
    FileDescriptor in(::openat(srcDir, srcName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat st {};
    if (!in.valid() || ::fstat(in.get(), &st) != 0)
        return Step::Failed;
    if (!S_ISREG(st.st_mode))
        return Step::Skipped;
    ::fcntl(in.get(), F_SETFL, ::fcntl(in.get(), F_GETFL) & ~O_NONBLOCK);

    // O_EXCL makes an existing destination come back as Exists instead of being overwritten; the
    // file stays at 0600 while it is filled and gets the source's mode only once the content is
    // in.
    FileDescriptor out(::openat(dstDir, dstName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.valid())
        return errno == EEXIST ? Step::Exists : Step::Failed;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        // A stop returns Failed with the partly written file left at the destination.
        if (notes.stopped())
            return Step::Failed;
        const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
        // A read cut short by a signal is simply retried.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Step::Failed;
        if (got == 0)
            break;
        if (!out.writeAll(buffer.data(), static_cast<size_t>(got)))
            return Step::Failed;
    }
    // Only the permission bits are copied, since the 0777 mask drops setuid, setgid and sticky; a
    // failing fchmod or futimens does not fail the copy.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::fchmod(out.get(), st.st_mode & 0777);
    ::futimens(out.get(), times);
    // The entry is recorded only after its data is flushed, and with the state taken from the
    // source descriptor before reading.
    if (::fsync(out.get()) != 0 || !out.close())
        return Step::Failed;
    notes.add(where, st);
    return Step::Copied;
}

Step copySymlink(int srcDir, const char* srcName, const struct stat& st, int dstDir, const char* dstName,
                 const RelativePath& where, const CopyNotes& notes)
{
    // A link's st_size is its target's length, so one extra byte is left over; a result that fills
    // the buffer means the target grew since the fstatat and fails the copy. A size of zero falls
    // back to PATH_MAX.
    std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    const ssize_t length = ::readlinkat(srcDir, srcName, target.data(), target.size());
    if (length < 0 || static_cast<size_t>(length) >= target.size())
        return Step::Failed;
    // readlinkat does not end the text with a NUL.
    target[static_cast<size_t>(length)] = '\0';
    if (::symlinkat(target.data(), dstDir, dstName) != 0)
        return errno == EEXIST ? Step::Exists : Step::Failed;
    notes.add(where, st);
    return Step::Copied;
}

// The folder is created at 0700 and gets its real mode and times only after its children are in,
// since adding entries would change its modification time again. At depth 65 and below the copy
// fails.
Step copyDirectory(int srcDir, const char* srcName, const struct stat& st, int dstDir, const char* dstName,
                   const RelativePath& where, const CopyNotes& notes, int depth)
{
    if (depth > kMaxCopyDepth)
        return Step::Failed;
    FileDescriptor source(::openat(srcDir, srcName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat opened {};
    if (!source.valid() || ::fstat(source.get(), &opened) != 0)
        return Step::Failed;
    if (::mkdirat(dstDir, dstName, 0700) != 0)
        return errno == EEXIST ? Step::Exists : Step::Failed;
    FileDescriptor target(::openat(dstDir, dstName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!target.valid())
        return Step::Failed;

    // Any child that is neither copied nor skipped ends the listing; what was already copied stays
    // at the destination.
    const bool copied = forEachName(source.get(), [&](const char* name) {
        const Step step = copyEntry(source.get(), name, target.get(), name, where.child(name), notes, depth + 1);
        return step == Step::Copied || step == Step::Skipped;
    });
    if (!copied)
        return Step::Failed;

    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::fchmod(target.get(), st.st_mode & 0777);
    ::futimens(target.get(), times);
    if (::fsync(target.get()) != 0)
        return Step::Failed;
    // The record takes the state of the folder actually opened and listed; for a folder
    // copiedEntryOf keeps only the identity.
    notes.add(where, opened);
    return Step::Copied;
}

// Chooses by the entry's own type, not its target's; a stop set between entries fails the entry
// before anything is looked at.
Step copyEntry(int srcDir, const char* srcName, int dstDir, const char* dstName, const RelativePath& where,
               const CopyNotes& notes, int depth)
{
    struct stat st {};
    if (notes.stopped() || ::fstatat(srcDir, srcName, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return Step::Failed;
    if (S_ISLNK(st.st_mode))
        return copySymlink(srcDir, srcName, st, dstDir, dstName, where, notes);
    if (S_ISREG(st.st_mode))
        return copyRegularFile(srcDir, srcName, dstDir, dstName, where, notes);
    if (S_ISDIR(st.st_mode))
        return copyDirectory(srcDir, srcName, st, dstDir, dstName, where, notes, depth);
    // FIFOs, devices and sockets: reading one could block for ever or never end.
    return Step::Skipped;
}

// An entry that is already gone counts as removed. Children are all tried even after one fails,
// and the folder itself goes only when every child went. Nesting deeper than 256 levels (four
// times kMaxCopyDepth) fails.
bool removeEntry(int dir, const char* name, int depth)
{
    struct stat st {};
    if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(dir, name, 0) == 0 || errno == ENOENT;
    if (depth > kMaxCopyDepth * 4)
        return false;
    FileDescriptor folder(::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid())
        return false;
    bool allGone = true;
    const bool listed = forEachName(folder.get(), [&](const char* child) {
        // removeEntry comes first in the && so it still runs once allGone is false.
        allGone = removeEntry(folder.get(), child, depth + 1) && allGone;
        return true;
    });
    return listed && allGone && (::unlinkat(dir, name, AT_REMOVEDIR) == 0 || errno == ENOENT);
}

// True only when the record has this path and the entry matches it in identity and, for a
// non-folder, in size and modification time.
bool isAsCopied(const struct stat& st, const FileOps::CopyRecord& copied, const RelativePath& where)
{
    const auto found = copied.constFind(where.path);
    return found != copied.cend() && *found == copiedEntryOf(st);
}

// Only entries the record holds are entered or removed, so the walk goes no deeper than the
// copy did and never into a folder that replaced a copied one.
bool removeCopiedEntry(int dir, const char* name, const RelativePath& where, const FileOps::CopyRecord& copied)
{
    struct stat st {};
    if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!isAsCopied(st, copied, where))
        return false;
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(dir, name, 0) == 0 || errno == ENOENT;
    FileDescriptor folder(::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat opened {};
    // Checked again on the opened descriptor, so a folder swapped in after the fstatat is not
    // entered.
    if (!folder.valid() || ::fstat(folder.get(), &opened) != 0 || !isAsCopied(opened, copied, where))
        return false;
    bool allGone = true;
    const bool listed = forEachName(folder.get(), [&](const char* child) {
        allGone = removeCopiedEntry(folder.get(), child, where.child(child), copied) && allGone;
        return true;
    });
    // A folder that still holds anything fails to go, and stays with what was left.
    return listed && allGone && (::unlinkat(dir, name, AT_REMOVEDIR) == 0 || errno == ENOENT);
}

// ENOTEMPTY joins EEXIST because renaming a folder onto a non-empty folder reports it.
FileOps::Result resultOf(int error)
{
    switch (error) {
    case EEXIST:
    case ENOTEMPTY:
        return FileOps::Result::Exists;
    case EXDEV:
        return FileOps::Result::CrossDevice;
    default:
        return FileOps::Result::Failed;
    }
}

// For file systems without no-replace renames: a hard link never replaces, and an empty
// folder that we have just created exclusively is the only thing a folder rename may replace.
FileOps::Result renameWithoutReplaceFallback(const QByteArray& from, const QByteArray& to)
{
    struct stat st {};
    if (::lstat(from.constData(), &st) != 0)
        return FileOps::Result::Failed;
    if (!S_ISDIR(st.st_mode)) {
        if (::link(from.constData(), to.constData()) != 0)
            return resultOf(errno);
        if (::unlink(from.constData()) != 0) {
            ::unlink(to.constData());
            return FileOps::Result::Failed;
        }
        return FileOps::Result::Ok;
    }
    if (::mkdir(to.constData(), 0700) != 0)
        return resultOf(errno);
    if (::rename(from.constData(), to.constData()) != 0) {
        const int error = errno;
        ::rmdir(to.constData());
        return error == EXDEV ? FileOps::Result::CrossDevice : FileOps::Result::Failed;
    }
    return FileOps::Result::Ok;
}

} // namespace

// Empty when the folder cannot be opened; a listing that breaks off returns the names read so far.
QStringList PosixFileOps::entryNames(const QString& folder) const
{
    FileDescriptor opened(::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    QStringList names;
    if (!opened.valid())
        return names;
    forEachName(opened.get(), [&names](const char* name) {
        names.append(LocalPath::fromBytes(QByteArray(name)));
        return true;
    });
    return names;
}

bool PosixFileOps::exists(const QString& path) const
{
    struct stat st {};
    if (lstatPath(path, st))
        return true;
    // Anything but "no such entry" (a permission problem, say) counts as taken.
    return errno != ENOENT && errno != ENOTDIR && errno != ENAMETOOLONG;
}

// The device and inode of the entry itself, a link included.
std::optional<FileOps::Identity> PosixFileOps::identity(const QString& path) const
{
    struct stat st {};
    if (!lstatPath(path, st))
        return std::nullopt;
    return Identity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

std::optional<int64_t> PosixFileOps::arrivalTime(const QString& path) const
{
    // The change time is set when an entry is created and also when it is renamed into the
    // folder, so unlike the birth time it tells when a moved-in file arrived.
    struct stat st {};
    if (!lstatPath(path, st))
        return std::nullopt;
    // Nanoseconds: a change time of 2 s and 500 ns gives 2,000,000,500.
    return int64_t(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
}

bool PosixFileOps::isDirectory(const QString& path) const
{
    struct stat st {};
    return lstatPath(path, st) && S_ISDIR(st.st_mode);
}

// Only a regular file has a size here; a folder, a link or a missing path gives none.
std::optional<int64_t> PosixFileOps::fileSize(const QString& path) const
{
    struct stat st {};
    if (!lstatPath(path, st) || !S_ISREG(st.st_mode))
        return std::nullopt;
    return int64_t(st.st_size);
}

// Unlike the other queries this uses stat, so a link to a folder counts as that folder. Write or
// search permission missing, or a read-only mount, makes it ReadOnly while free space is still
// reported: 1,000 available blocks of 4,096 bytes give 4,096,000. When statvfs fails freeBytes
// stays empty.
FileOps::Room PosixFileOps::roomIn(const QString& path) const
{
    const QByteArray folder = encoded(path);
    struct stat st {};
    if (::stat(folder.constData(), &st) != 0)
        return {errno == ENOENT ? Room::State::Missing : Room::State::NotAFolder, std::nullopt};
    if (!S_ISDIR(st.st_mode))
        return {Room::State::NotAFolder, std::nullopt};
    Room room{Room::State::Writable, std::nullopt};
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        room.state = Room::State::ReadOnly;
    struct statvfs fs {};
    if (::statvfs(folder.constData(), &fs) == 0) {
        if (fs.f_flag & ST_RDONLY)
            room.state = Room::State::ReadOnly;
        room.freeBytes = int64_t(fs.f_bavail) * int64_t(fs.f_frsize);
    }
    return room;
}

FileOps::Result PosixFileOps::renameNoReplace(const QString& from, const QString& to)
{
    const QByteArray source = encoded(from);
    const QByteArray target = encoded(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return Result::Ok;
    // The fallback runs only when the call or its flag is not supported; any other error is mapped
    // directly.
    if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
        return renameWithoutReplaceFallback(source, target);
    return resultOf(errno);
}

// AT_FDCWD makes relative paths resolve from the working directory. A source that is itself
// skipped, such as a FIFO, ends as Failed.
FileOps::Result PosixFileOps::copyTree(const QString& from, const QString& to, CopyRecord* copied,
                                       const std::atomic_bool* stop)
{
    switch (copyEntry(AT_FDCWD, encoded(from).constData(), AT_FDCWD, encoded(to).constData(), RelativePath{},
                      CopyNotes{copied, stop}, 0)) {
    case Step::Copied:
        return Result::Ok;
    case Step::Exists:
        return Result::Exists;
    case Step::Skipped:
    case Step::Failed:
        break;
    }
    return Result::Failed;
}

FileOps::Result PosixFileOps::removeTree(const QString& path)
{
    return removeEntry(AT_FDCWD, encoded(path).constData(), 0) ? Result::Ok : Result::Failed;
}

// The path itself must match the record's entry for the empty relative path, or nothing is
// removed.
FileOps::Result PosixFileOps::removeCopied(const QString& path, const CopyRecord& copied)
{
    return removeCopiedEntry(AT_FDCWD, encoded(path).constData(), RelativePath{}, copied) ? Result::Ok
                                                                                          : Result::Failed;
}

// A fresh FreedesktopTrash serves each call.
FileOps::Result PosixFileOps::moveToTrash(const QString& path) { return FreedesktopTrash().moveToTrash(path); }

void PosixFileOps::removeUnfinishedTrashing(const QString& folder)
{
    FreedesktopTrash().removeUnfinishedRecords(folder);
}

// Mode 0777 is narrowed by the umask; Exists means something has that name, not necessarily a
// folder.
FileOps::Result PosixFileOps::makeDirectory(const QString& path)
{
    if (::mkdir(encoded(path).constData(), 0777) == 0)
        return Result::Ok;
    return errno == EEXIST ? Result::Exists : Result::Failed;
}

// Flushing a folder makes the creations and renames in it durable.
FileOps::Result PosixFileOps::syncDirectory(const QString& path)
{
    FileDescriptor folder(::open(encoded(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return folder.valid() && ::fsync(folder.get()) == 0 ? Result::Ok : Result::Failed;
}

// Parents are made by QDir::mkpath with its own modes and only the last folder is 0700; an
// existing name counts as success when QFileInfo sees a folder there, and its mode is left as it
// is.
FileOps::Result PosixFileOps::makePrivatePath(const QString& path)
{
    const QString parent = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(parent))
        return Result::Failed;
    if (::mkdir(encoded(path).constData(), 0700) == 0)
        return Result::Ok;
    return errno == EEXIST && QFileInfo(path).isDir() ? Result::Ok : Result::Failed;
}

// realpath follows every link and allocates the result, which is freed once converted; any failure
// gives an empty string.
QString PosixFileOps::canonicalPath(const QString& path) const
{
    char* resolved = ::realpath(encoded(path).constData(), nullptr);
    if (!resolved)
        return {};
    const QString result = LocalPath::fromBytes(resolved);
    std::free(resolved);
    return result;
}
