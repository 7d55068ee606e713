#pragma once

#include "core/ObservableObject.h"
#include "core/Published.h"

#include <QString>
#include <QUrl>

class Pasteboard;
class Scheduler;

/// The tray row's copy button: puts the file's URL on the clipboard and shows a mark on that
/// row for 1.4 s. A later copy moves the mark; the earlier copy's timer then leaves it alone.
class ShelfCopyMark : public ObservableObject {
    Q_OBJECT
public:
    static constexpr double kMarkSeconds = 1.4;

    ShelfCopyMark(Scheduler& scheduler, Pasteboard& pasteboard, QObject* parent = nullptr);

    /// The path of the row showing the mark; empty for none.
    Published<QString> copiedPath{this};

    /// Replaces the clipboard's content with the file's URL (as a URL list and as the copied-files
    /// form of GNOME-style file managers, never as text) and marks its row.
    void copyToPasteboard(const QUrl& url);

private:
    Scheduler& m_scheduler;
    Pasteboard& m_pasteboard;
};
