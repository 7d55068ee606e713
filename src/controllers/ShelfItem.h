#pragma once

#include "core/LocalPath.h"

#include <QString>
#include <QUrl>

/// One entry (file or folder) of the file tray. Its name may be any string of bytes (see
/// `LocalPath`): the URL carries them all, and every operation works on them.
struct ShelfItem {
    QUrl url;

    /// The entry's path text, which identifies it.
    QString id() const { return path(); }
    QString path() const { return LocalPath::fromUrl(url); }
    /// The name as the file system has it.
    QString name() const
    {
        const QString full = path();
        return full.mid(full.lastIndexOf(QLatin1Char('/')) + 1);
    }
    /// The name as shown: bytes that are not UTF-8 as U+FFFD.
    QString shownName() const { return LocalPath::shown(name()); }

    friend bool operator==(const ShelfItem& a, const ShelfItem& b) { return a.url == b.url; }
};
