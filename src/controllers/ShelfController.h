#pragma once

#include "controllers/ShelfDrops.h"
#include "controllers/ShelfImages.h"
#include "controllers/ShelfItem.h"
#include "controllers/ShelfServices.h"
#include "core/ObservableObject.h"
#include "core/Published.h"
#include "core/Subscription.h"
#include "platform/FileOps.h"
#include "platform/FolderWatcher.h"
#include "platform/SystemLog.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

/// The file tray: a private folder whose entries are the tray. It lists them by name with
/// thumbnails, follows changes other programs make, stores dropped files by copying or moving
/// them in under a free name, keeps the tray under its item limit, and removes, clears or moves
/// everything into a new Desktop folder. Main thread only; drops are copied and moved in on a
/// worker, and thumbnails made off the main thread, for the rows that show them.
///
/// No operation ever loses a user's file: nothing is overwritten, a move across file systems
/// deletes from its source only what its complete and synced copy holds, and evicted entries go
/// to the Trash or stay.
class ShelfController : public ObservableObject {
    Q_OBJECT
public:
    using ImageMap = ShelfImages::ImageMap;

    static constexpr qint64 kDefaultMaxItems = 12;

    /// Stops the program when a service is missing (see `ShelfServices`).
    explicit ShelfController(const ShelfServices& services, QObject* parent = nullptr);
    ~ShelfController() override;

    /// "Quillhaven/FileTray" under the XDG data home.
    static QString trayDirectory();

    Published<QList<ShelfItem>> items{this};
private:
    // Made before the published state below refers to theirs.
    std::unique_ptr<ShelfImages> m_images;
    std::unique_ptr<ShelfDrops> m_drops;

public:
    /// File path → 30-point thumbnail, of the listed files whose rows asked (see `ShelfImages`).
    Published<ImageMap>& thumbnails = m_images->thumbnails;
    /// File path → 220-point preview, made on request, kept within `ShelfImages::previewByteLimit`.
    Published<ImageMap>& previews = m_images->previews;
    /// True while a file drag hovers over the island; written by the drop target.
    Published<bool> dropActive{this, false};
    /// Why the last drop could not be stored, for the user (see `ShelfDrops`).
    Published<QString>& refusal = m_drops->refusal;

    /// Called after a change the island answers with a sweep (see each operation).
    std::function<void()> onChange;
    /// While false, drops store nothing.
    bool enabled = true;
    qint64 maxItems = kDefaultMaxItems;
    /// Whether a drag out of the tray takes the file out of the tray once the target accepted it.
    /// Drag areas of the tray's rows follow its changes.
    Published<bool> removeAfterDrop{this, false};

    QUrl trayDir() const { return QUrl::fromLocalFile(m_trayPath); }
    QString trayPath() const { return m_trayPath; }
    /// The descriptor of the running folder watcher, −1 while none runs.
    int dirFD() const { return m_dirFD; }
    bool isWatching() const { return m_watcher != nullptr; }

    /// Lists the folder and starts watching it.
    void start();
    /// Stops watching, and abandons the drops under way: nothing waits for the worker, and their
    /// partial copies are removed at once (the program may be quitting). An eviction under way
    /// stops after the entry it is moving; the rest stay in the folder.
    void stop();
    /// Lists the folder again into `items`, and keeps images only of listed entries. Reports nothing.
    void reload();
    /// For the end of a program whose windows are gone: removes what stopped drops left behind,
    /// and, when `deleteEntries`, every entry of the folder too, straight from the folder. Nothing
    /// is listed, published or reported, so no view is reached. Call after `stop`, once the drop
    /// worker has stopped.
    void cleanUpFolderUnseen(bool deleteEntries);
    /// Lists again; reports a change when the number of items changed.
    void refresh();
    /// Takes one drop of files and folders: copied, or moved when `move`, on a worker; each
    /// appears in the tray once it is complete, and a copy that fails or is cut short leaves
    /// nothing. A drop never adds entries only to evict them itself: it takes at most `maxItems`,
    /// the first it can take in its order, and the rest stay where they are. Reports one change,
    /// when the drop is done, if anything was stored. Refuses, source untouched: anything but a
    /// local file, the tray itself or a folder that holds it, a copy of something already in the
    /// tray, and hidden names.
    void addFiles(const QList<QUrl>& urls, bool move);
    /// Whether a drop of `urls` can be stored now: the tray folder is there (made again when it
    /// went away) and can be written, with room for the files a copy writes. When not, `refusal`
    /// says why and the drop's source should be told it was not taken.
    bool canStore(const QList<QUrl>& urls, bool move);
    /// Clears `refusal` when the tray folder takes drops again.
    void recheckRefusal();
    /// A drop is still being copied or moved in.
    bool isStoring() const { return m_drops->isStoring(); }
    /// Evicted entries are still on their way to the Trash (they are no longer listed).
    bool isEvicting() const { return m_drops->isTrashing(); }
    /// Deletes one listed entry (a link as a link). Always reports a change.
    void remove(const QUrl& url);
    /// Deletes every listed entry. Always reports a change.
    void clearAll();
    /// Moves every listed entry into a new Desktop folder "New Folder" (or "New Folder 1", …)
    /// and shows it. Reports a change when the folder was made.
    void saveAllToNewDesktopFolder();
    /// Moves the earliest arrivals over `maxItems` to the Trash: they leave `items` at once and
    /// the Trash on the worker; one that cannot be trashed comes back (logged) once the worker is
    /// done. Reports nothing.
    void enforceMaxItems();
    /// Asks for the 30-point thumbnail of a listed file unless it has one, it is being made, or
    /// it gave none since the last listing: thumbnails are made for the rows that show them, not
    /// for every entry.
    void loadThumbnail(const QUrl& url);
    /// Asks for the 220-point preview of a listed file unless it has one.
    void loadPreview(const QUrl& url);
    /// True for a folder (not for a link to one), false when unreadable.
    bool isDirectory(const QUrl& url) const;

    /// After a drag out of the tray that the target accepted: takes the file out of the tray
    /// (to the Trash, since the target may still be reading it; kept and logged when that fails).
    /// Only listed entries.
    void removeAfterDragOut(const QUrl& url);

private:
    /// Moves the entry to the Trash; one that cannot go there stays where it is, logged.
    void trashOrKeep(const QString& path);
    void logStaying(const QString& path);
    bool isListed(const QString& path) const;
    void evictOverLimit(const QSet<QString>& keep);
    /// Hides the entries from the listing until the worker has moved them to the Trash.
    void trashOnWorker(const QList<ShelfDrops::Eviction>& evicted);

    void startWatching();
    void cancelWatcher();
    void handleFolderEvent(int events);
    /// Makes the tray folder again after it went away, and watches the new one.
    void recreateFolder();
    void reloadAfterFolderEvent();
    void reportChange();
    QString desktopPath() const;

    FileOps* m_fileOps;
    FileRevealer* m_revealer;
    SystemLog* m_log;
    FolderWatcherFactory m_watcherFactory;
    QString m_trayPath;
    QString m_desktopPath;

    std::unique_ptr<FolderWatcher> m_watcher;
    int m_dirFD = -1;
    /// Entries on their way to the Trash, no longer listed.
    QSet<QString> m_evicting;
};
