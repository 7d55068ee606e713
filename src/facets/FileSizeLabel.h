#pragma once

#include <QString>
#include <QUrl>

class ShelfController;

/// A tray entry's size as text: "Folder" for a folder, otherwise the file's size (0 when it
/// cannot be read) through `fileSizeText`.
QString fileSizeLabel(const ShelfController& shelf, const QUrl& url);

/// Above 1,048,575 bytes "%.1f MB" of the size in mebibytes (printf's rounding, no locale), above
/// 1023 whole kibibytes, the remainder dropped ("1 KB" for 1535), else bytes ("1023 B").
QString fileSizeText(qint64 bytes);
