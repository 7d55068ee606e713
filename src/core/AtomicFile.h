#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <functional>
#include <optional>

/// Why a file could not be replaced: the system's error number where one was reported (0 when
/// none was) and a readable reason.
struct FileWriteFailure {
    int error = 0;
    QString reason;
};

/// Replaces the file at `path` with `contents` in one step: the new text goes to a temporary file
/// beside it and is renamed over the old one only when every byte was written and flushed. On any
/// failure (a full disk, a size limit, a folder that cannot be written) the old file stays whole
/// and the cause is returned.
std::optional<FileWriteFailure> replaceFileAtomically(const QString& path, const QByteArray& contents);
/// `replaceFileAtomically` with contents given in pieces, written one after another, so that large
/// parts kept elsewhere need not be copied into one buffer first.
std::optional<FileWriteFailure> replaceFileAtomically(const QString& path, const QByteArrayList& pieces);

/// Takes one piece of the new contents; false once writing failed, after which nothing more is taken.
using ContentSink = std::function<bool(QByteArrayView piece)>;
/// `replaceFileAtomically` with contents made while they are written: `produce` hands them to the
/// sink piece by piece, in order, so that a large part never needs to exist whole in memory.
std::optional<FileWriteFailure> replaceFileAtomically(const QString& path,
                                                      const std::function<void(const ContentSink&)>& produce);

/// `replaceFileAtomically`, giving only the reason of a failure.
std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& contents);
