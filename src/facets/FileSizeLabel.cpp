/*
 * Turns a tray entry into its size line. Folders come from the shelf's own check. Other entries
 * are sized by lstat on their local byte path, and a missing or unreadable entry counts as zero
 * bytes.
 */
#include "facets/FileSizeLabel.h"

#include "controllers/ShelfController.h"
#include "core/LocalPath.h"
#include "core/NumberFormat.h"

#include <sys/stat.h>

QString fileSizeText(qint64 bytes)
{
    // Negative sizes are shown as 0 B.
    bytes = std::max<qint64>(bytes, 0);
    // 1048575 is one mebibyte less a byte, so exactly 1048576 bytes already shows as "1.0 MB".
    if (bytes > 1048575)
        return NumberFormat::printfFixed(double(bytes) / 1048576.0, 1) + QStringLiteral(" MB");
    if (bytes > 1023)
        return QString::number(bytes / 1024) + QStringLiteral(" KB");
    return QString::number(bytes) + QStringLiteral(" B");
}

QString fileSizeLabel(const ShelfController& shelf, const QUrl& url)
{
    if (shelf.isDirectory(url))
        return QStringLiteral("Folder");
    // The entry itself, as the tray keeps it: a link is sized as a link, never followed.
    struct stat entry {};
    const QByteArray path = LocalPath::toBytes(LocalPath::fromUrl(url));
    // An empty byte path, from a URL with no local path, skips lstat and counts as zero.
    const qint64 size = !path.isEmpty() && ::lstat(path.constData(), &entry) == 0 ? qint64(entry.st_size) : 0;
    return fileSizeText(size);
}
