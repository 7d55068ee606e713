#include "controllers/ShelfCopyMark.h"

#include "core/Scheduler.h"
#include "platform/Pasteboard.h"

#include <QMimeData>

ShelfCopyMark::ShelfCopyMark(Scheduler& scheduler, Pasteboard& pasteboard, QObject* parent)
    : ObservableObject(parent), m_scheduler(scheduler), m_pasteboard(pasteboard)
{
}

void ShelfCopyMark::copyToPasteboard(const QUrl& url)
{
    auto data = std::make_unique<QMimeData>();
    data->setUrls({url});
    m_pasteboard.write(std::move(data));
    const QString path = url.toLocalFile();
    copiedPath = path;
    // Not kept and never cancelled: when it wakes it clears only its own mark.
    m_scheduler.after(
        kMarkSeconds,
        [this, path] {
            if (copiedPath.get() == path)
                copiedPath = QString();
        },
        this);
}
