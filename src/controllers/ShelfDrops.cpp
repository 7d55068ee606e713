#include "controllers/ShelfDrops.h"

#include "controllers/ShelfTransfer.h"
#include "core/LocalPath.h"
#include "core/MainThread.h"

#include <algorithm>
#include <utility>

namespace {

/// The worker that copies and moves drops into the tray, one entry at a time in the order they
/// came, and moves evicted entries to the Trash. It lives as long as the process; at the end a
/// copy under way is cut short (see `abandon`) and not waited for long.
QThreadPool* dropWorker()
{
    static QThreadPool* worker = makeWorkerPool(1);
    return worker;
}

QString joined(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

ShelfDrops::ShelfDrops(FileOps& fileOps, QString trayPath, ObservableObject* owner, QObject* parent)
    : QObject(parent), refusal(owner), m_fileOps(fileOps), m_trayPath(std::move(trayPath))
{
}

ShelfDrops::~ShelfDrops()
{
    abandon();
    // A copy cut short may still have been writing when its partial copy was first removed; by now
    // the program's end has stopped the worker.
    if (m_abandonedWork)
        removePartialCopies();
}

void ShelfDrops::add(const QList<QUrl>& urls, bool move, qint64 limit)
{
    if (urls.isEmpty() || !canStore(urls, move, limit))
        return;
    const QList<Accepted> taken = take(urls, move, limit);
    if (taken.isEmpty())
        return;
    auto drop = std::make_shared<Drop>();
    drop->remaining = taken.size();
    m_drops.append(drop);
    for (const Accepted& source : taken)
        storeOnWorker(source, move, drop);
}

bool ShelfDrops::canStore(const QList<QUrl>& urls, bool move, qint64 limit)
{
    const FileOps::Room room = trayRoom();
    bool writes = false;
    const int64_t bytes =
        room.state == FileOps::Room::State::Writable ? bytesToWrite(take(urls, move, limit), move, writes) : 0;
    const QString problem = problemWith(room, bytes, writes);
    if (problem.isEmpty())
        return true;
    refusal = problem;
    return false;
}

void ShelfDrops::recheckRefusal()
{
    if (!refusal->isEmpty() && problemWith(trayRoom(), 0, true).isEmpty())
        refusal = QString();
}

FileOps::Room ShelfDrops::trayRoom()
{
    FileOps::Room room = m_fileOps.roomIn(m_trayPath);
    if (room.state == FileOps::Room::State::Missing) {
        // Moved away (a file manager's "Move to Trash" is a rename) or deleted while unwatched.
        m_fileOps.makePrivatePath(m_trayPath);
        if (const auto recreated = onFolderRecreated)
            recreated();
        room = m_fileOps.roomIn(m_trayPath);
    }
    return room;
}

QString ShelfDrops::problemWith(const FileOps::Room& room, int64_t bytes, bool writes)
{
    switch (room.state) {
    case FileOps::Room::State::Missing:
    case FileOps::Room::State::NotAFolder:
        return QStringLiteral("Can't store: the tray folder is gone");
    case FileOps::Room::State::ReadOnly:
        return QStringLiteral("Can't store: the tray folder is read-only");
    case FileOps::Room::State::Writable:
        break;
    }
    // Even an empty file or a folder needs some room.
    if (writes && room.freeBytes && *room.freeBytes < std::max<int64_t>(bytes, 1))
        return QStringLiteral("Can't store: the disk is full");
    return {};
}

int64_t ShelfDrops::bytesToWrite(const QList<Accepted>& taken, bool move, bool& writes) const
{
    // A move within the tray's file system is a rename and writes nothing. The files themselves
    // are counted; what a folder holds shows only as its copy runs.
    const std::optional<FileOps::Identity> tray = m_fileOps.identity(m_fileOps.canonicalPath(m_trayPath));
    int64_t bytes = 0;
    for (const Accepted& source : taken) {
        const std::optional<FileOps::Identity> entry = m_fileOps.identity(source.path);
        if (move && tray && entry && entry->device == tray->device)
            continue;
        writes = true;
        bytes += m_fileOps.fileSize(source.path).value_or(0);
    }
    return bytes;
}

QList<ShelfDrops::Accepted> ShelfDrops::take(const QList<QUrl>& urls, bool move, qint64 limit) const
{
    QList<Accepted> taken;
    for (const QUrl& url : urls) {
        if (taken.size() >= std::max<qint64>(1, limit))
            break;
        const Accepted source = acceptSource(url, move);
        if (source.kind != Source::Refused)
            taken.append(source);
    }
    return taken;
}

void ShelfDrops::storeOnWorker(const Accepted& source, bool move, const std::shared_ptr<Drop>& drop)
{
    FileOps* fileOps = &m_fileOps;
    const QString tray = m_trayPath;
    const std::shared_ptr<std::atomic_bool> stop = m_stop;
    runInBackground<QString>(
        this,
        [fileOps, tray, stop, source, move] {
            if (stop->load())
                return QString();
            return ShelfTransfer(*fileOps, stop.get())
                .store(source.path, source.name, move, source.kind == Source::InsideTray, tray);
        },
        [this, drop, size = m_fileOps.fileSize(source.path).value_or(0)](const QString& destination) {
            itemStored(drop, destination, size);
        },
        dropWorker());
}

void ShelfDrops::itemStored(const std::shared_ptr<Drop>& drop, const QString& destination, int64_t size)
{
    if (!m_drops.contains(drop))
        return; // abandoned
    --drop->remaining;
    if (!destination.isEmpty()) {
        drop->stored.insert(destination);
    } else {
        drop->failed = true;
        drop->failedBytes += size;
    }
    // Items that complete together land together: one listing for all of them.
    if (m_landingQueued)
        return;
    m_landingQueued = true;
    QMetaObject::invokeMethod(this, &ShelfDrops::land, Qt::QueuedConnection);
}

void ShelfDrops::land()
{
    m_landingQueued = false;
    if (const auto landing = onLanding)
        landing(storedUnderWay());
    bool stored = false;
    bool failed = false;
    int64_t failedBytes = 0;
    for (const auto& drop : std::as_const(m_drops)) {
        if (drop->remaining != 0)
            continue;
        stored = stored || !drop->stored.isEmpty();
        failed = failed || drop->failed;
        failedBytes += drop->failedBytes;
    }
    m_drops.removeIf([](const auto& drop) { return drop->remaining == 0; });
    // The folder may have gone or filled up since the drop was taken: say so when that is why.
    const QString problem = failed ? problemWith(trayRoom(), failedBytes, true) : QString();
    if (!problem.isEmpty())
        refusal = problem;
    else if (stored && !refusal->isEmpty())
        refusal = QString();
    if (stored)
        if (const auto told = onStored)
            told();
}

QSet<QString> ShelfDrops::storedUnderWay() const
{
    QSet<QString> stored;
    for (const auto& drop : m_drops)
        stored.unite(drop->stored);
    return stored;
}

void ShelfDrops::trash(const QList<Eviction>& evicted, std::function<void(const QStringList& failed)> done)
{
    if (evicted.isEmpty())
        return;
    ++m_trashing;
    FileOps* fileOps = &m_fileOps;
    const std::shared_ptr<std::atomic_bool> stop = m_stop;
    // Once a run: what a program that died evicting left in the Trash is mended first.
    const bool mend = !std::exchange(m_mendedTrash, true);
    runInBackground<QStringList>(
        this,
        [fileOps, stop, evicted, mend, tray = m_trayPath] {
            if (mend)
                fileOps->removeUnfinishedTrashing(tray);
            QStringList failed;
            for (const Eviction& entry : evicted) {
                // What is left stays in the tray, each entry whole.
                if (stop->load())
                    break;
                // Something else took its place meanwhile: not the entry that was chosen.
                if (fileOps->identity(entry.path) != entry.identity)
                    continue;
                if (fileOps->moveToTrash(entry.path) != FileOps::Result::Ok)
                    failed.append(entry.path);
            }
            return failed;
        },
        [this, stop, done = std::move(done)](const QStringList& failed) {
            if (stop != m_stop)
                return; // abandoned
            --m_trashing;
            done(failed);
        },
        dropWorker());
}

void ShelfDrops::abandon()
{
    if (m_drops.isEmpty() && m_trashing == 0)
        return;
    m_drops.clear();
    m_abandonedWork = true;
    m_trashing = 0;
    // The worker's copies stop and touch nothing more; what they had written goes now.
    m_stop->store(true);
    m_stop = std::make_shared<std::atomic_bool>(false);
    removePartialCopies();
}

ShelfDrops::Accepted ShelfDrops::acceptSource(const QUrl& url, bool move) const
{
    if (!url.isLocalFile() || !url.host().isEmpty())
        return {};
    QString path = LocalPath::fromUrl(url);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {};
    const QString name = path.mid(slash + 1);
    // A hidden name would be stored but never shown, counted or cleared.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.startsWith(QLatin1Char('.')))
        return {};

    // Resolve the folder that holds the entry, never the entry itself: a dropped link is
    // stored as a link.
    const QString folder = m_fileOps.canonicalPath(slash == 0 ? QStringLiteral("/") : path.left(slash));
    const QString tray = m_fileOps.canonicalPath(m_trayPath);
    if (folder.isEmpty() || tray.isEmpty())
        return {};
    const QString source = joined(folder, name);
    if (!m_fileOps.exists(source))
        return {};
    // The tray itself, or a folder holding it: a copy would recurse into the tray until the
    // disk is full, and a move would then delete the source tree.
    if (source == tray || tray.startsWith(source + QLatin1Char('/')))
        return {};
    if (source.startsWith(tray + QLatin1Char('/'))) {
        if (!move)
            return {};
        return {Source::InsideTray, source, name};
    }
    return {Source::Outside, source, name};
}

void ShelfDrops::removePartialCopies()
{
    const QStringList names = m_fileOps.entryNames(m_trayPath);
    for (const QString& name : names) {
        if (name.startsWith(ShelfTransfer::partialPrefix()))
            m_fileOps.removeTree(joined(m_trayPath, name));
    }
}
