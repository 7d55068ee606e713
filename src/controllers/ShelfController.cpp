#include "controllers/ShelfController.h"

#include "controllers/ShelfTransfer.h"
#include "core/LocalPath.h"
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

QString joined(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

ShelfController::ShelfController(const ShelfServices& services, QObject* parent)
    : ObservableObject(parent),
      // Checked before anything is made over the services.
      m_images((services.requireComplete(),
                std::make_unique<ShelfImages>(*services.thumbnailer, *services.screens, *services.caches, this))),
      m_drops(std::make_unique<ShelfDrops>(*services.fileOps, QDir::cleanPath(services.trayDir), this)),
      m_fileOps(services.fileOps),
      m_revealer(services.revealer),
      m_log(services.log),
      m_watcherFactory(services.watcherFactory),
      m_trayPath(QDir::cleanPath(services.trayDir)),
      m_desktopPath(services.desktopDir)
{
    m_fileOps->makePrivatePath(m_trayPath);
    m_drops->onFolderRecreated = [this] {
        if (m_watcher)
            startWatching();
    };
    m_drops->onLanding = [this](const QSet<QString>& keep) {
        reload();
        evictOverLimit(keep);
    };
    m_drops->onStored = [this] { reportChange(); };
}

ShelfController::~ShelfController()
{
    m_drops->abandon();
    cancelWatcher();
}

QString ShelfController::trayDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Quillhaven/FileTray");
}

void ShelfController::start()
{
    m_drops->removePartialCopies();
    reload();
    startWatching();
}

void ShelfController::stop()
{
    m_drops->abandon();
    m_evicting.clear();
    cancelWatcher();
}

void ShelfController::reload()
{
    // Every entry but hidden (dot) ones: broken links, FIFOs and sockets too, and names that are
    // not UTF-8 (which Qt's own listings leave out).
    QStringList names = m_fileOps->entryNames(m_trayPath);
    // Evicted entries on their way to the Trash have left the tray already.
    names.removeIf([this](const QString& name) {
        return name.startsWith(QLatin1Char('.'))
            || (!m_evicting.isEmpty() && m_evicting.contains(joined(m_trayPath, name)));
    });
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

void ShelfController::cleanUpFolderUnseen(bool deleteEntries)
{
    m_drops->removePartialCopies();
    if (!deleteEntries)
        return;
    // The folder as it is now, not the last listing: drops may have landed since.
    for (const QString& name : m_fileOps->entryNames(m_trayPath)) {
        if (!name.startsWith(QLatin1Char('.')))
            m_fileOps->removeTree(joined(m_trayPath, name));
    }
}

void ShelfController::refresh()
{
    const qsizetype before = items->size();
    reload();
    if (items->size() != before)
        reportChange();
}

// ---- Adding -------------------------------------------------------------------------------

void ShelfController::addFiles(const QList<QUrl>& urls, bool move)
{
    if (enabled)
        m_drops->add(urls, move, maxItems);
}

bool ShelfController::canStore(const QList<QUrl>& urls, bool move) { return m_drops->canStore(urls, move, maxItems); }

void ShelfController::recheckRefusal() { m_drops->recheckRefusal(); }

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
    if (m_fileOps->moveToTrash(path) != FileOps::Result::Ok)
        logStaying(path);
}

void ShelfController::logStaying(const QString& path)
{
    // Encoded, so that no file name can break or forge a log line.
    m_log->write(QStringLiteral("FileTray: could not move ") + LocalPath::toUrl(path).toString(QUrl::FullyEncoded)
                 + QStringLiteral(" to the Trash; it stays in the tray"));
}

void ShelfController::enforceMaxItems() { evictOverLimit(m_drops->storedUnderWay()); }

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
    candidates.reserve(size_t(listed.size()));
    for (const ShelfItem& item : listed) {
        const QString path = item.path();
        candidates.push_back({path, m_fileOps->arrivalTime(path).value_or(std::numeric_limits<int64_t>::min()),
                              m_fileOps->identity(path)});
    }
    // Earliest arrival first, ties in name order. Arrival, not creation: a file moved in keeps
    // its old creation date but has only just arrived.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.arrival < b.arrival; });

    QList<ShelfDrops::Eviction> evicted;
    qint64 excess = listed.size() - limit;
    for (const Candidate& candidate : candidates) {
        if (excess <= 0)
            break;
        if (keep.contains(candidate.path))
            continue;
        --excess;
        if (candidate.identity)
            evicted.append({candidate.path, *candidate.identity});
    }
    trashOnWorker(evicted);
    reload();
}

void ShelfController::trashOnWorker(const QList<ShelfDrops::Eviction>& evicted)
{
    if (evicted.isEmpty())
        return;
    // The tray shows what it keeps at once; the moves to the Trash, a few milliseconds each,
    // run on the worker. An entry that cannot reach the Trash stays: eviction never deletes.
    QSet<QString> evicting;
    for (const ShelfDrops::Eviction& entry : evicted)
        evicting.insert(entry.path);
    m_evicting.unite(evicting);
    m_drops->trash(evicted, [this, evicting](const QStringList& failed) {
        m_evicting.subtract(evicting);
        for (const QString& path : failed)
            logStaying(path);
        reload();
    });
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
