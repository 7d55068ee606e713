#pragma once

#include "controllers/ClipKind.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

/// One entry of the clipboard history, identified by its `id`.
struct ClipItem {
    QUuid id;
    ClipKind kind = ClipKind::text;
    /// The trimmed text; "Image" for an image entry.
    QString text;
    /// The PNG encoding of an image entry; absent for every other kind.
    std::optional<QByteArray> imagePNG;
    /// When it was captured, or last picked.
    QDateTime time;
    /// It came with a password-manager or concealed marker (recorded only because the user
    /// chose not to skip such content); writing it back carries the marker again.
    bool sensitive = false;

    friend bool operator==(const ClipItem&, const ClipItem&) = default;
};
