#include "controllers/ShelfImages.h"

#include "core/ReleasableCaches.h"
#include "platform/ScreenProvider.h"
#include "platform/Thumbnailer.h"

#include <cmath>

ShelfImages::ShelfImages(Thumbnailer& thumbnailer, ScreenProvider& screens, ReleasableCaches& caches,
                         ObservableObject* owner, QObject* parent)
    : QObject(parent), thumbnails(owner), previews(owner), m_thumbnailer(thumbnailer), m_screens(screens)
{
    // The rows' thumbnails stay: they are the tray's list, not a cache.
    m_previewRelease = caches.add([this] {
        m_previewOrder.clear();
        if (!previews->isEmpty())
            previews = ImageMap();
    });
}

void ShelfImages::loadThumbnail(const QString& path)
{
    // A file that gave none is asked again only once it has been listed anew: the facet's rows
    // are made afresh with each expansion.
    if (path.isEmpty() || thumbnails->contains(path) || m_withoutThumbnail.contains(path))
        return;
    make(path, thumbnailSide, thumbnails);
}

void ShelfImages::loadPreview(const QString& path)
{
    if (path.isEmpty() || previews->contains(path))
        return;
    make(path, previewSide, previews);
}

void ShelfImages::keepOnly(const QSet<QString>& listed)
{
    auto pruned = [&listed](ImageMap map) {
        map.removeIf([&listed](const auto& entry) { return !listed.contains(entry.key()); });
        return map;
    };
    thumbnails = pruned(thumbnails.get());
    previews = pruned(previews.get());
    m_withoutThumbnail.clear();
}

double ShelfImages::screenScale() const
{
    // Without a display, images sharp on a dense one.
    const std::optional<ScreenInfo> main = m_screens.mainScreen();
    return main ? main->scale : 2.0;
}

void ShelfImages::make(const QString& path, double side, Published<ImageMap>& target)
{
    // One request per file and size at a time: watcher storms reload often.
    const QString key = QString::number(side) + QLatin1Char(':') + path;
    if (m_inFlight.contains(key))
        return;
    m_inFlight.insert(key);
    const double scale = screenScale();
    const int pixels = static_cast<int>(std::lround(side * scale));
    m_thumbnailer.request(path, pixels, this, [this, key, path, scale, &target](QImage image) {
        m_inFlight.remove(key);
        if (image.isNull()) {
            if (&target == &thumbnails)
                m_withoutThumbnail.insert(path);
            return;
        }
        image.setDevicePixelRatio(scale);
        ImageMap map = target.get();
        map.insert(path, image);
        if (&target == &previews)
            keepPreviewsWithinLimit(map, path);
        target = std::move(map);
    });
}

void ShelfImages::keepPreviewsWithinLimit(ImageMap& map, const QString& newest)
{
    m_previewOrder.removeIf([&](const QString& path) { return path == newest || !map.contains(path); });
    m_previewOrder.append(newest);
    qsizetype bytes = 0;
    for (const QImage& preview : std::as_const(map))
        bytes += preview.sizeInBytes();
    // The newest stays whatever its size: it is the one the pointer rests on.
    while (bytes > previewByteLimit && m_previewOrder.size() > 1)
        bytes -= map.take(m_previewOrder.takeFirst()).sizeInBytes();
}
