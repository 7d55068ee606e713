#pragma once

#include <QString>
#include <QUrl>

/// One entry (file or folder) of the file tray.
struct ShelfItem {
    QUrl url;

    /// The entry's path text, which identifies it.
    QString id() const { return url.toLocalFile(); }
    QString path() const { return url.toLocalFile(); }
    QString name() const { return url.fileName(QUrl::FullyDecoded); }

    friend bool operator==(const ShelfItem& a, const ShelfItem& b) { return a.url == b.url; }
};
