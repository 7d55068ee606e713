#include "platform/linux/FreedesktopTrash.h"

#include "core/FileDescriptor.h"
#include "core/LocalPath.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <utility>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Numbered names tried before trashing gives up.
constexpr int kMaxCandidates = 10000;

constexpr char kInfoSuffix[] = ".trashinfo";

/// Makes one folder private to the user; true also when a folder is already there.
bool makePrivateFolder(const QByteArray& path)
{
    if (::mkdir(path.constData(), 0700) == 0)
        return true;
    struct stat st {};
    return errno == EEXIST && ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

FileDescriptor openFolder(const QByteArray& path)
{
    return FileDescriptor(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

/// "name", then "name.2", "name.3", …
QByteArray candidateName(const QByteArray& name, int index)
{
    return index == 0 ? name : name + '.' + QByteArray::number(index + 1);
}

QByteArray trashInfo(const QByteArray& absolutePath)
{
    // Every byte but the unreserved ones and the slashes is escaped, so a name with a newline
    // or a '%' cannot break the record or be read back as another path.
    return QByteArrayLiteral("[Trash Info]\nPath=") + QUrl::toPercentEncoding(absolutePath, "/")
        + QByteArrayLiteral("\nDeletionDate=")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'hh:mm:ss")).toLatin1() + '\n';
}

/// Renames without ever replacing what is at the target (EEXIST then).
bool renameNoReplace(const QByteArray& from, int folder, const QByteArray& name)
{
    if (::renameat2(AT_FDCWD, from.constData(), folder, name.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    // WORKAROUND: file systems without no-replace renames. The name is ours once its record
    // was made exclusively, so only an orphan without a record could be in the way.
    struct stat st {};
    if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(AT_FDCWD, from.constData(), folder, name.constData()) == 0;
}

/// The Trash's open `files/` and `info/` folders.
struct TrashFolders {
    FileDescriptor files;
    FileDescriptor info;
};

/// Makes the Trash's folders where missing, each new one private to the user, as is the data
/// home when the Trash is the first to need it.
bool makeTrashFolders(const QString& trashPath)
{
    const QString dataHome = QFileInfo(trashPath).absolutePath();
    const QByteArray trash = QFile::encodeName(trashPath);
    return QDir().mkpath(QFileInfo(dataHome).absolutePath()) && makePrivateFolder(QFile::encodeName(dataHome))
        && makePrivateFolder(trash) && makePrivateFolder(trash + "/files") && makePrivateFolder(trash + "/info");
}

enum class Placement { Placed, NameTaken, Failed };

/// Writes the record into the reserved, still empty info file, then moves the entry in.
Placement place(const QByteArray& source, const QByteArray& record, FileDescriptor& reserved,
                const TrashFolders& folders, const QByteArray& name)
{
    const bool recorded = reserved.writeAll(record.constData(), static_cast<size_t>(record.size()))
        && ::fsync(reserved.get()) == 0 && reserved.close();
    if (!recorded)
        return Placement::Failed;
    if (renameNoReplace(source, folders.files.get(), name))
        return Placement::Placed;
    return errno == EEXIST || errno == ENOTEMPTY ? Placement::NameTaken : Placement::Failed;
}

/// Tries the free names in turn, reserving each by making its record exclusively, so that no
/// two programs trashing at once ever take the same name.
FileOps::Result placeUnderFreeName(const QByteArray& source, const QByteArray& name, const TrashFolders& folders)
{
    const QByteArray record = trashInfo(source);
    for (int index = 0; index < kMaxCandidates; ++index) {
        const QByteArray candidate = candidateName(name, index);
        const QByteArray infoName = candidate + kInfoSuffix;
        FileDescriptor reserved(::openat(folders.info.get(), infoName.constData(),
                                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!reserved.valid() && errno == EEXIST)
            continue;
        if (!reserved.valid())
            return FileOps::Result::Failed;
        const Placement placement = place(source, record, reserved, folders, candidate);
        const int error = errno;
        if (placement == Placement::Placed) {
            ::fsync(folders.files.get());
            ::fsync(folders.info.get());
            return FileOps::Result::Ok;
        }
        // A record without its entry would offer to restore something that is not there.
        ::unlinkat(folders.info.get(), infoName.constData(), 0);
        if (placement == Placement::Failed)
            return error == EXDEV ? FileOps::Result::CrossDevice : FileOps::Result::Failed;
    }
    return FileOps::Result::Failed;
}

/// The names of a folder's entries that end in `suffix`, without it.
QList<QByteArray> namesEndingIn(const QByteArray& folder, const QByteArray& suffix)
{
    QList<QByteArray> names;
    DIR* listing = ::opendir(folder.constData());
    if (!listing)
        return names;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name.size() > suffix.size() && name.endsWith(suffix))
            names.append(name.chopped(suffix.size()));
    }
    ::closedir(listing);
    return names;
}

/// The original path a record names; empty when it names none.
QByteArray recordedPath(int infoFolder, const QByteArray& infoName)
{
    // A record is a few lines; anything longer is not one of ours.
    constexpr size_t kLongestRecord = 64 * 1024;
    const FileDescriptor record(::openat(infoFolder, infoName.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!record.valid())
        return {};
    QByteArray content(kLongestRecord, Qt::Uninitialized);
    const ssize_t length = ::read(record.get(), content.data(), kLongestRecord);
    if (length <= 0)
        return {};
    content.truncate(length);
    for (const QByteArray& line : content.split('\n')) {
        if (line.startsWith("Path="))
            return QByteArray::fromPercentEncoding(line.mid(5));
    }
    return {};
}

} // namespace

QString FreedesktopTrash::homeTrashPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
}

FreedesktopTrash::FreedesktopTrash(QString trashPath) : m_trashPath(std::move(trashPath)) {}

FileOps::Result FreedesktopTrash::moveToTrash(const QString& path) const
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Byte for byte: a name that is not UTF-8 is trashed, and recorded, as it is.
    const QByteArray source = LocalPath::toBytes(absolute);
    const QByteArray name = LocalPath::toBytes(QFileInfo(absolute).fileName());
    struct stat st {};
    if (name.isEmpty() || m_trashPath.isEmpty() || ::lstat(source.constData(), &st) != 0)
        return FileOps::Result::Failed;
    if (!makeTrashFolders(m_trashPath))
        return FileOps::Result::Failed;
    const QByteArray trash = QFile::encodeName(m_trashPath);
    const TrashFolders folders{openFolder(trash + "/files"), openFolder(trash + "/info")};
    if (!folders.files.valid() || !folders.info.valid())
        return FileOps::Result::Failed;
    return placeUnderFreeName(source, name, folders);
}

void FreedesktopTrash::removeUnfinishedRecords(const QString& folder) const
{
    const QByteArray trash = QFile::encodeName(m_trashPath);
    const TrashFolders folders{openFolder(trash + "/files"), openFolder(trash + "/info")};
    if (m_trashPath.isEmpty() || !folders.files.valid() || !folders.info.valid())
        return;
    const QByteArray origin = LocalPath::toBytes(QDir::cleanPath(QFileInfo(folder).absoluteFilePath())) + '/';
    const time_t settled = ::time(nullptr) - kUnfinishedAgeSeconds;
    for (const QByteArray& name : namesEndingIn(trash + "/info", kInfoSuffix)) {
        struct stat st {};
        if (::fstatat(folders.files.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
            continue;
        const QByteArray infoName = name + kInfoSuffix;
        if (::fstatat(folders.info.get(), infoName.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISREG(st.st_mode) || st.st_mtime > settled)
            continue;
        const QByteArray original = recordedPath(folders.info.get(), infoName);
        // Only entries straight from the folder: other programs' records are theirs to mend.
        if (original.startsWith(origin) && !original.mid(origin.size()).contains('/'))
            ::unlinkat(folders.info.get(), infoName.constData(), 0);
    }
}
