#include "controllers/ShelfCopyMark.h"

#include "core/LocalPath.h"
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
    // What GNOME Files, Nemo, Caja and their kin paste a copied file from; the others read the
    // URL list. No text: the clipboard carries a file, not its name.
    data->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + url.toEncoded());
    m_pasteboard.write(std::move(data));
    const QString path = LocalPath::fromUrl(url);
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
