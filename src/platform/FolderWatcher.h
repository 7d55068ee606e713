#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

/// Watches one folder for changes of its entries and of the folder itself. Events arrive on the
/// main thread, several at once as one union of flags. The watcher follows the folder itself:
/// after the folder is renamed or moved it keeps reporting changes there.
class FolderWatcher : public QObject {
public:
    enum Event {
        Write = 0x1,  ///< an entry inside was added, removed or renamed
        Rename = 0x2, ///< the folder itself got another name or was moved
        Delete = 0x4, ///< the folder itself was deleted
        Revoke = 0x8, ///< access ended (its file system was unmounted, or the watch was dropped)
    };
    using Handler = std::function<void(int events)>;

    /// The descriptor that carries the events; stays valid until `cancel`.
    virtual int descriptor() const = 0;
    /// Stops reporting and closes the descriptor. Safe to call from inside the handler.
    virtual void cancel() = 0;
};

/// Opens a watcher on `path`; none when the folder cannot be watched.
using FolderWatcherFactory =
    std::function<std::unique_ptr<FolderWatcher>(const QString& path, FolderWatcher::Handler handler)>;
