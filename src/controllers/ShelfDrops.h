#pragma once

#include "core/Published.h"
#include "platform/FileOps.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

class ObservableObject;

/// Drops on their way into the tray folder. It decides which entries of a drop the tray takes,
/// whether the folder can store them now, copies or moves them in on a worker one entry at a time
/// in their order, and lands them. Each entry appears in the folder once it is complete: a copy
/// that fails or is cut short leaves nothing, and its source stays as it was. Entries the tray
/// evicts leave for the Trash on the same worker, after the drops before them. Main thread only.
///
/// Refused, source untouched: anything but a local file, the tray itself or a folder that holds
/// it, a copy of something already in the tray, and hidden names (they would never be listed).
class ShelfDrops : public QObject {
public:
    /// `owner` is told of every change of `refusal` (the tray, whose published state it is).
    ShelfDrops(FileOps& fileOps, QString trayPath, ObservableObject* owner = nullptr, QObject* parent = nullptr);
    /// Abandons the drops under way (see `abandon`), and removes partial copies again when a drop
    /// was ever abandoned.
    ~ShelfDrops() override;

    /// Why the last drop could not be stored, in a few words for the user ("Can't store: the disk
    /// is full"); empty while nothing stands in the way. Cleared by the next drop stored and by
    /// `recheckRefusal` once the cause has gone.
    Published<QString> refusal;

    /// Told after the tray folder was made again because a drop found it gone.
    std::function<void()> onFolderRecreated;
    /// Finished drops have landed: the folder is to be listed again and evicted down to its limit,
    /// never evicting `keep` (what drops stored, those still under way included).
    std::function<void(const QSet<QString>& keep)> onLanding;
    /// After `onLanding`, when a finished drop stored anything: once for all that landed together.
    std::function<void()> onStored;

    /// Whether a drop of `urls` can be stored now: the folder is there (made again when it went
    /// away) and can be written, with room for the files a copy writes. When not, `refusal` says
    /// why. `limit`: the most entries a drop takes.
    bool canStore(const QList<QUrl>& urls, bool move, qint64 limit);
    /// Clears `refusal` when the folder takes drops again.
    void recheckRefusal();
    /// Takes one drop, copied or moved when `move`: at most `limit` entries, the first it can take
    /// in its order (taking more than the tray holds would only evict fresh copies again).
    void add(const QList<QUrl>& urls, bool move, qint64 limit);
    /// A drop is still being copied or moved in.
    bool isStoring() const { return !m_drops.isEmpty(); }

    /// An entry chosen to leave the tray, as it was when chosen.
    struct Eviction {
        QString path;
        FileOps::Identity identity;
    };
    /// Moves the entries to the Trash on the worker, in their order, each only while it is still
    /// the entry that was chosen. Then hands those that could not go there, and stayed, to `done`
    /// on the main thread, unless abandoned first. Cut short at any point, even by the process's
    /// end, each entry is either where it was or in the Trash with its record; the first eviction
    /// of a run removes the records such an end left without their entry.
    void trash(const QList<Eviction>& evicted, std::function<void(const QStringList& failed)> done);
    /// Evicted entries are still on their way to the Trash.
    bool isTrashing() const { return m_trashing > 0; }
    /// What the drops under way have stored so far.
    QSet<QString> storedUnderWay() const;
    /// Nothing waits for the worker: its copies stop and touch nothing more, their partial copies
    /// are removed at once, and nothing more lands; an eviction stops after the entry it is moving
    /// and reports nothing (the program may be quitting).
    void abandon();
    /// Removes partial copies from the folder: left behind only by a program that died copying.
    void removePartialCopies();

private:
    enum class Source { Refused, Outside, InsideTray };
    struct Accepted {
        Source kind = Source::Refused;
        QString path;
        QString name;
    };
    /// One drop being copied or moved in: what is still to come, and what it stored so far.
    struct Drop {
        qsizetype remaining = 0;
        QSet<QString> stored;
        /// Sizes of the files that could not be stored, to tell a full disk.
        int64_t failedBytes = 0;
        bool failed = false;
    };

    Accepted acceptSource(const QUrl& url, bool move) const;
    QList<Accepted> take(const QList<QUrl>& urls, bool move, qint64 limit) const;
    void storeOnWorker(const Accepted& source, bool move, const std::shared_ptr<Drop>& drop);
    void itemStored(const std::shared_ptr<Drop>& drop, const QString& destination, int64_t size);
    void land();
    /// The folder's room; the folder is made again first when it went away.
    FileOps::Room trayRoom();
    /// What keeps a drop writing `bytes` (nothing at all unless `writes`) out of a folder of
    /// `room`, for the user; empty when nothing does.
    static QString problemWith(const FileOps::Room& room, int64_t bytes, bool writes);
    /// The bytes a drop of `taken` writes into the folder; `writes` tells whether it writes at all.
    int64_t bytesToWrite(const QList<Accepted>& taken, bool move, bool& writes) const;

    FileOps& m_fileOps;
    QString m_trayPath;
    /// Set to cut the worker's copies short; shared with them, as they may outlive this.
    std::shared_ptr<std::atomic_bool> m_stop = std::make_shared<std::atomic_bool>(false);
    QList<std::shared_ptr<Drop>> m_drops;
    int m_trashing = 0;
    bool m_mendedTrash = false;
    bool m_landingQueued = false;
    bool m_abandonedWork = false;
};
