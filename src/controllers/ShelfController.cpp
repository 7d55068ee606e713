#include "controllers/ShelfController.h"

#include "controllers/ShelfTransfer.h"
#include "core/LocalPath.h"
#include "core/MainThread.h"
#include "platform/FileRevealer.h"

#include <QCollator>
#include <QDir>
#include <QLocale>
#include <QPointer>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Numbered "New Folder" names tried before saving gives up.
constexpr int kMaxCandidates = 10000;

/// The worker that copies and moves drops into the tray, one entry at a time in the order they
/// came. It lives as long as the process, so quitting never waits for a copy under way.
QThreadPool* dropWorker()
{
    static QThreadPool* worker = makeUnawaitedPool(1);
    return worker;
}

QString joined(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

ShelfController::ShelfController(const ShelfServices& services, QObject* parent)
    : ObservableObject(parent),
      m_images((services.requireComplete(),
                std::make_unique<ShelfImages>(*services.thumbnailer, *services.screens, *services.caches, this))),
      m_fileOps(services.fileOps),
      m_revealer(services.revealer),
      m_log(services.log),
      m_watcherFactory(services.watcherFactory),
      m_trayPath(QDir::cleanPath(services.trayDir)),
      m_desktopPath(services.desktopDir)
{
    m_fileOps->makePrivatePath(m_trayPath);
}

ShelfController::~ShelfController()
{
    abandonDrops();
    cancelWatcher();
}

QString ShelfController::trayDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Quillhaven/FileTray");
}

void ShelfController::start()
{
    // Left behind only when the program died in the middle of a copy.
    removePartialCopies();
    reload();
    startWatching();
}

void ShelfController::stop()
{
    abandonDrops();
    cancelWatcher();
}

void ShelfController::reload()
{
    // Every entry but hidden (dot) ones: broken links, FIFOs and sockets too, and names that are
    // not UTF-8 (which Qt's own listings leave out).
    QStringList names = m_fileOps->entryNames(m_trayPath);
    names.removeIf([](const QString& name) { return name.startsWith(QLatin1Char('.')); });
    QCollator collator(QLocale::system());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(names.begin(), names.end(),
                     [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    QList<ShelfItem> listed;
    listed.reserve(names.size());
    for (const QString& name : std::as_const(names))
        listed.append(ShelfItem{LocalPath::toUrl(joined(m_trayPath, name))});
    items = std::move(listed);
    QSet<QString> paths;
    for (const ShelfItem& item : items.get())
        paths.insert(item.path());
    m_images->keepOnly(paths);
}

void ShelfController::refresh()
{
    const qsizetype before = items->size();
    reload();
    if (items->size() != before)
        reportChange();
}

// ---- Adding -------------------------------------------------------------------------------

bool ShelfController::canStore(const QList<QUrl>& urls, bool move)
{
    const FileOps::Room room = trayRoom();
    bool writes = false;
    const int64_t bytes =
        room.state == FileOps::Room::State::Writable ? bytesToWrite(takeFromDrop(urls, move), move, writes) : 0;
    const QString problem = problemWith(room, bytes, writes);
    if (problem.isEmpty())
        return true;
    refusal = problem;
    return false;
}

void ShelfController::recheckRefusal()
{
    if (!refusal->isEmpty() && problemWith(trayRoom(), 0, true).isEmpty())
        refusal = QString();
}

FileOps::Room ShelfController::trayRoom()
{
    FileOps::Room room = m_fileOps->roomIn(m_trayPath);
    if (room.state == FileOps::Room::State::Missing) {
        // Moved away (a file manager's "Move to Trash" is a rename) or deleted while unwatched.
        recreateFolder();
        room = m_fileOps->roomIn(m_trayPath);
    }
    return room;
}

QString ShelfController::problemWith(const FileOps::Room& room, int64_t bytes, bool writes)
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

int64_t ShelfController::bytesToWrite(const QList<Accepted>& taken, bool move, bool& writes) const
{
    // A move within the tray's file system is a rename and writes nothing. The files themselves
    // are counted; what a folder holds shows only as its copy runs.
    const std::optional<FileOps::Identity> tray = m_fileOps->identity(m_fileOps->canonicalPath(m_trayPath));
    int64_t bytes = 0;
    for (const Accepted& source : taken) {
        const std::optional<FileOps::Identity> entry = m_fileOps->identity(source.path);
        if (move && tray && entry && entry->device == tray->device)
            continue;
        writes = true;
        bytes += m_fileOps->fileSize(source.path).value_or(0);
    }
    return bytes;
}

void ShelfController::addFiles(const QList<QUrl>& urls, bool move)
{
    if (!enabled || urls.isEmpty())
        return;
    if (!canStore(urls, move))
        return;
    const QList<Accepted> taken = takeFromDrop(urls, move);
    if (taken.isEmpty())
        return;
    auto drop = std::make_shared<Drop>();
    drop->remaining = taken.size();
    m_drops.append(drop);
    for (const Accepted& source : taken)
        storeOnWorker(source, move, drop);
}

QList<ShelfController::Accepted> ShelfController::takeFromDrop(const QList<QUrl>& urls, bool move) const
{
    // Taking more than the tray holds would only evict fresh copies (or moved-in originals) again.
    const qint64 limit = std::max<qint64>(1, maxItems);
    QList<Accepted> taken;
    for (const QUrl& url : urls) {
        if (taken.size() >= limit)
            break;
        const Accepted source = acceptSource(url, move);
        if (source.kind != Source::Refused)
            taken.append(source);
    }
    return taken;
}

void ShelfController::storeOnWorker(const Accepted& source, bool move, const std::shared_ptr<Drop>& drop)
{
    FileOps* fileOps = m_fileOps;
    const QString tray = m_trayPath;
    const std::shared_ptr<std::atomic_bool> stop = m_stopDrops;
    runInBackground<QString>(
        this,
        [fileOps, tray, stop, source, move] {
            if (stop->load())
                return QString();
            return ShelfTransfer(*fileOps, stop.get())
                .store(source.path, source.name, move, source.kind == Source::InsideTray, tray);
        },
        [this, drop, size = m_fileOps->fileSize(source.path).value_or(0)](const QString& destination) {
            itemStored(drop, destination, size);
        },
        dropWorker());
}

void ShelfController::itemStored(const std::shared_ptr<Drop>& drop, const QString& destination, int64_t size)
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
    QMetaObject::invokeMethod(this, &ShelfController::landStoredItems, Qt::QueuedConnection);
}

void ShelfController::landStoredItems()
{
    m_landingQueued = false;
    reload();
    evictOverLimit(storedByDropsUnderWay());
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
        reportChange();
}

QSet<QString> ShelfController::storedByDropsUnderWay() const
{
    QSet<QString> stored;
    for (const auto& drop : m_drops)
        stored.unite(drop->stored);
    return stored;
}

void ShelfController::abandonDrops()
{
    if (m_drops.isEmpty())
        return;
    m_drops.clear();
    // The worker's copies stop and touch nothing more; what they had written goes now.
    m_stopDrops->store(true);
    m_stopDrops = std::make_shared<std::atomic_bool>(false);
    removePartialCopies();
}

ShelfController::Accepted ShelfController::acceptSource(const QUrl& url, bool move) const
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
    const QString folder = m_fileOps->canonicalPath(slash == 0 ? QStringLiteral("/") : path.left(slash));
    const QString tray = m_fileOps->canonicalPath(m_trayPath);
    if (folder.isEmpty() || tray.isEmpty())
        return {};
    const QString source = joined(folder, name);
    if (!m_fileOps->exists(source))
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

void ShelfController::removePartialCopies()
{
    const QStringList names = m_fileOps->entryNames(m_trayPath);
    for (const QString& name : names) {
        if (name.startsWith(ShelfTransfer::partialPrefix()))
            m_fileOps->removeTree(joined(m_trayPath, name));
    }
}

// ---- Removing -----------------------------------------------------------------------------

bool ShelfController::isListed(const QString& path) const
{
    return std::any_of(items->begin(), items->end(), [&path](const ShelfItem& item) { return item.path() == path; });
}

void ShelfController::remove(const QUrl& url)
{
    const QString path = LocalPath::fromUrl(url);
    if (!path.isEmpty() && isListed(path))
        m_fileOps->removeTree(path);
    reload();
    reportChange();
}

void ShelfController::clearAll()
{
    const QList<ShelfItem> listed = items.get();
    for (const ShelfItem& item : listed)
        m_fileOps->removeTree(item.path());
    reload();
    reportChange();
}

void ShelfController::removeAfterDragOut(const QUrl& url)
{
    const QString path = LocalPath::fromUrl(url);
    if (!path.isEmpty() && isListed(path))
        trashOrKeep(path);
}

void ShelfController::trashOrKeep(const QString& path)
{
    if (m_fileOps->moveToTrash(path) == FileOps::Result::Ok)
        return;
    // Encoded, so that no file name can break or forge a log line.
    m_log->write(QStringLiteral("FileTray: could not move ") + LocalPath::toUrl(path).toString(QUrl::FullyEncoded)
                 + QStringLiteral(" to the Trash; it stays in the tray"));
}

void ShelfController::enforceMaxItems() { evictOverLimit(storedByDropsUnderWay()); }

void ShelfController::evictOverLimit(const QSet<QString>& keep)
{
    // Works on the items as last listed, so a folder over the limit at launch keeps its files
    // until the tray next changes.
    const QList<ShelfItem> listed = items.get();
    const qint64 limit = std::max<qint64>(1, maxItems);
    if (listed.size() <= limit)
        return;

    struct Candidate {
        QString path;
        int64_t arrival;
        std::optional<FileOps::Identity> identity;
    };
    std::vector<Candidate> candidates;
    for (const ShelfItem& item : listed) {
        const QString path = item.path();
        candidates.push_back({path, m_fileOps->arrivalTime(path).value_or(std::numeric_limits<int64_t>::min()),
                              m_fileOps->identity(path)});
    }
    // Earliest arrival first, ties in name order. Arrival, not creation: a file moved in keeps
    // its old creation date but has only just arrived.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.arrival < b.arrival; });

    qint64 excess = listed.size() - limit;
    for (const Candidate& candidate : candidates) {
        if (excess <= 0)
            break;
        if (keep.contains(candidate.path))
            continue;
        --excess;
        // An entry that cannot reach the Trash stays: eviction never deletes.
        if (candidate.identity && m_fileOps->identity(candidate.path) == candidate.identity)
            trashOrKeep(candidate.path);
    }
    reload();
}

// ---- Saving to the Desktop ----------------------------------------------------------------

QString ShelfController::desktopPath() const
{
    if (!m_desktopPath.isEmpty())
        return m_desktopPath;
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return desktop.isEmpty() ? QDir::homePath() + QStringLiteral("/Desktop") : desktop;
}

void ShelfController::saveAllToNewDesktopFolder()
{
    const QString desktop = desktopPath();
    QDir().mkpath(desktop);
    QString folder;
    for (int index = 0; index < kMaxCandidates && folder.isEmpty(); ++index) {
        const QString name = index == 0 ? QStringLiteral("New Folder") : QStringLiteral("New Folder %1").arg(index);
        const QString candidate = joined(desktop, name);
        if (m_fileOps->exists(candidate))
            continue;
        // Made exclusively: a folder that appeared meanwhile is never reused.
        const FileOps::Result made = m_fileOps->makeDirectory(candidate);
        if (made == FileOps::Result::Ok)
            folder = candidate;
        else if (made != FileOps::Result::Exists)
            return;
    }
    if (folder.isEmpty())
        return;

    ShelfTransfer transfer(*m_fileOps);
    const QList<ShelfItem> listed = items.get();
    for (const ShelfItem& item : listed) {
        const QString name = item.name();
        if (transfer.placeByRename(item.path(), folder, name, false).isEmpty())
            transfer.moveByCopy(item.path(), folder, name, false);
    }
    reload();
    reportChange();
    m_revealer->reveal(folder);
}

// ---- Images -------------------------------------------------------------------------------

void ShelfController::loadThumbnail(const QUrl& url) { m_images->loadThumbnail(LocalPath::fromUrl(url)); }

void ShelfController::loadPreview(const QUrl& url) { m_images->loadPreview(LocalPath::fromUrl(url)); }

bool ShelfController::isDirectory(const QUrl& url) const
{
    const QString path = LocalPath::fromUrl(url);
    return !path.isEmpty() && m_fileOps->isDirectory(path);
}

// ---- Watching the folder ------------------------------------------------------------------

void ShelfController::startWatching()
{
    cancelWatcher();
    QPointer<ShelfController> guard(this);
    m_watcher = m_watcherFactory(m_trayPath, [guard](int events) {
        if (guard)
            guard->handleFolderEvent(events);
    });
    if (m_watcher)
        m_dirFD = m_watcher->descriptor();
}

void ShelfController::cancelWatcher()
{
    if (!m_watcher)
        return;
    const int fd = m_watcher->descriptor();
    m_watcher->cancel();
    if (m_dirFD == fd)
        m_dirFD = -1;
    // It may be reporting right now; let it finish before it goes.
    m_watcher.release()->deleteLater();
}

void ShelfController::handleFolderEvent(int events)
{
    // Renamed or moved away (also to the Trash), the folder is no longer the tray: the watcher
    // follows it, so a new folder is made at the tray's path and watched instead.
    if (m_watcher && (events & (FolderWatcher::Rename | FolderWatcher::Delete | FolderWatcher::Revoke)))
        recreateFolder();
    reloadAfterFolderEvent();
}

void ShelfController::recreateFolder()
{
    m_fileOps->makePrivatePath(m_trayPath);
    if (m_watcher)
        startWatching();
}

void ShelfController::reloadAfterFolderEvent()
{
    const qsizetype before = items->size();
    reload();
    if (items->size() < before)
        reportChange();
}

void ShelfController::reportChange()
{
    if (const auto callback = onChange)
        callback();
}
