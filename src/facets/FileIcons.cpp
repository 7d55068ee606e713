#include "facets/FileIcons.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>

QIcon fileIcon(const QFileInfo& info)
{
    // Kept for the whole run and never destroyed: icons must not outlive the application object.
    static auto* icons = new QHash<QString, QIcon>;
    // What the provider tells apart: folders, links and the type of a file.
    const QString kind = QStringLiteral("%1%2:%3")
                             .arg(info.isDir() ? u'd' : u'f')
                             .arg(info.isSymLink() ? u'l' : u'-')
                             .arg(QMimeDatabase().mimeTypeForFile(info).name());
    auto found = icons->constFind(kind);
    if (found != icons->constEnd())
        return *found;
    const QIcon icon = QFileIconProvider().icon(info);
    icons->insert(kind, icon);
    return icon;
}
