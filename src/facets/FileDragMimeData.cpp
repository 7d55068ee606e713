/*
 * Counts reads of the URI list in a shared counter, then hands the data out just as QMimeData
 * would.
 */
#include "facets/FileDragMimeData.h"

namespace {
const QString uriList = QStringLiteral("text/uri-list");
} // namespace

FileDragMimeData::FileDragMimeData(const QUrl& url) { setUrls({url}); }

QVariant FileDragMimeData::retrieveData(const QString& mimeType, QMetaType type) const
{
    if (mimeType == uriList)
        ++*m_uriListReads;
    return QMimeData::retrieveData(mimeType, type);
}
