#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

/// Small artwork images decoded from untrusted bytes: only a thumbnail is decoded, at most
/// `maxPixelSize` on its longer side, with the picture's own orientation applied. Safe to call
/// off the main thread.
namespace ArtworkThumbnail {

inline constexpr int maxPixelSize = 160;
/// Images claiming more pixels than this are refused before any decoding.
inline constexpr qint64 maxSourcePixels = 40'000'000;
/// Files larger than this are not read.
inline constexpr qint64 maxFileBytes = 20 * 1024 * 1024;

std::optional<QImage> fromData(const QByteArray& data);
std::optional<QImage> fromFile(const QString& path);

} // namespace ArtworkThumbnail
