#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

/// Replaces the file at `path` with `contents` in one step: the new text goes to a temporary file
/// beside it and is renamed over the old one only when every byte was written and flushed. On any
/// failure (a full disk, a size limit, a folder that cannot be written) the old file stays whole
/// and the reason is returned.
std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& contents);
