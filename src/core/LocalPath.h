#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

/// Local file paths as the program holds them: a QString that keeps every byte of the name the
/// file system gave. A file name is any string of bytes; one that is not valid UTF-8 would lose
/// its undecodable bytes in an ordinary QString (Qt's own listings leave such names out), so each
/// such byte is held as a lone surrogate, U+DC80 to U+DCFF, which no valid name decodes to. Every
/// path so held goes back to its exact bytes; a valid UTF-8 path is the QString Qt makes of it.
namespace LocalPath {

/// The path for these bytes, each byte that is not part of valid UTF-8 held as a lone surrogate.
QString fromBytes(const QByteArray& bytes);
/// The bytes the path names, held bytes restored.
QByteArray toBytes(const QString& path);
/// The path (or name) to show: each held byte as U+FFFD.
QString shown(const QString& path);
/// A file URL naming exactly these bytes (percent-encoded where need be).
QUrl toUrl(const QString& path);
/// The path a local file URL names, every byte kept; empty for anything but a local file URL.
QString fromUrl(const QUrl& url);

} // namespace LocalPath
