#pragma once

#include "core/Published.h"
#include "core/Subscription.h"

#include <QImage>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class ObservableObject;
class ReleasableCaches;
class ScreenProvider;
class Thumbnailer;

/// The tray's pictures of its files: a 30-point thumbnail for each row that shows one and a
/// 220-point preview on request, made off the main thread at the main display's scale. Thumbnails
/// follow the list (images of files that left it go at each listing); previews are a cache of at
/// most `previewByteLimit` bytes, the oldest made going first, and all of them go with the open
/// island's caches. Keyed by file path. Main thread only.
class ShelfImages : public QObject {
public:
    using ImageMap = QMap<QString, QImage>;

    static constexpr double thumbnailSide = 30;
    static constexpr double previewSide = 220;
    /// Previews are made on hovering a row of the open island, and a few seconds after it closes
    /// they all go.
    static constexpr qsizetype previewByteLimit = 4 * 1024 * 1024;

    /// `owner` is told of every change of the two maps (the tray, whose published state they are).
    ShelfImages(Thumbnailer& thumbnailer, ScreenProvider& screens, ReleasableCaches& caches,
                ObservableObject* owner = nullptr, QObject* parent = nullptr);

    /// File path → 30-point thumbnail.
    Published<ImageMap> thumbnails;
    /// File path → 220-point preview, made on request, at most `previewByteLimit` of them.
    Published<ImageMap> previews;

    /// Asks for the thumbnail of `path` unless it has one, it is being made, or it gave none
    /// since the last `keepOnly`.
    void loadThumbnail(const QString& path);
    /// Asks for the preview of `path` unless it has one.
    void loadPreview(const QString& path);
    /// Keeps the images of `listed` paths only; a file that gave no thumbnail is asked again.
    void keepOnly(const QSet<QString>& listed);

private:
    void make(const QString& path, double side, Published<ImageMap>& target);
    /// Notes `newest` as the latest preview made and drops the oldest while over the limit.
    void keepPreviewsWithinLimit(ImageMap& map, const QString& newest);
    /// Device pixels per point of the main display; 2 while there is none.
    double screenScale() const;

    Thumbnailer& m_thumbnailer;
    ScreenProvider& m_screens;
    QSet<QString> m_inFlight;
    /// Files that gave no thumbnail since they were last listed.
    QSet<QString> m_withoutThumbnail;
    QStringList m_previewOrder; // oldest first
    Subscription m_previewRelease;
};
