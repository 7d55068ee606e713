#include "facets/FileIcons.h"

#include "core/LocalPath.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>

#include <functional>

#include <sys/stat.h>

namespace {

QIcon keptIcon(const QString& kind, const std::function<QIcon()>& make)
{
    // Kept for the whole run and never destroyed: icons must not outlive the application object.
    static auto* icons = new QHash<QString, QIcon>;
    auto found = icons->constFind(kind);
    if (found != icons->constEnd())
        return *found;
    const QIcon icon = make();
    icons->insert(kind, icon);
    return icon;
}

} // namespace

QIcon fileIcon(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        // Qt finds a file only by its UTF-8 name; the entry itself says whether it is a folder.
        struct stat entry {};
        const bool folder = ::lstat(LocalPath::toBytes(path).constData(), &entry) == 0 && S_ISDIR(entry.st_mode);
        return keptIcon(folder ? QStringLiteral("folder") : QStringLiteral("file"), [folder] {
            return QFileIconProvider().icon(folder ? QAbstractFileIconProvider::Folder : QAbstractFileIconProvider::File);
        });
    }
    // What the provider tells apart: folders, links and the type of a file.
    const QString kind = QStringLiteral("%1%2:%3")
                             .arg(info.isDir() ? u'd' : u'f')
                             .arg(info.isSymLink() ? u'l' : u'-')
                             .arg(QMimeDatabase().mimeTypeForFile(info).name());
    return keptIcon(kind, [&info] { return QFileIconProvider().icon(info); });
}
