#pragma once

#include "core/Subscription.h"

#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>

class ReleasableCaches;

/// The square pictures of the clipboard history's image entries, decoded off the main thread
/// once per entry and size and kept while the island stays open or is opened again soon (the
/// shared one lets go with the open island's other caches), at most `byteLimit` of pictures.
/// Bytes that do not decode (or would need more memory than the image reader allows) are
/// remembered as such.
/// Main thread only.
class ClipBadgeImages {
public:
    enum class State { unknown, decoding, ready, failed };

    /// A few screens of history rows, at the largest pixel ratio.
    static constexpr qsizetype byteLimit = 4 * 1024 * 1024;

    /// Given a registry, the pictures go at each of its releases (what failed stays known).
    explicit ClipBadgeImages(ReleasableCaches* releasable = nullptr);
    ClipBadgeImages(const ClipBadgeImages&) = delete;
    ClipBadgeImages& operator=(const ClipBadgeImages&) = delete;

    static ClipBadgeImages& shared();

    State state(const QUuid& id, int pixelSide) const;
    /// The picture, scaled to fill `pixelSide` square and cropped to it; null unless ready.
    QImage image(const QUuid& id, int pixelSide) const;
    /// Starts decoding unless known; `ready` runs on the main thread when the picture or the
    /// failure is known, unless `context` is gone.
    void request(const QUuid& id, const QByteArray& png, int pixelSide, QObject* context, std::function<void()> ready);

    /// Decodes `png` into a `side` square, filled and centre-cropped; none when it does not decode.
    static std::optional<QImage> decodeSquare(const QByteArray& png, int side);

    void clear();

private:
    struct Key {
        QUuid id;
        int side;
        friend bool operator==(const Key&, const Key&) = default;
    };
    friend size_t qHash(const Key& key, size_t seed) { return qHashMulti(seed, key.id, key.side); }

    QCache<Key, QImage> m_images{byteLimit};
    QHash<Key, bool> m_failed;
    QHash<Key, QList<std::pair<QPointer<QObject>, std::function<void()>>>> m_waiting;
    Subscription m_release;
};
