#pragma once

#include <QImage>
#include <QSizeF>

#include <optional>

/// The now-playing card's backdrop, ready to copy onto the card: the artwork (or the artwork
/// gradient with a track, or white 0.05 without one) filling the card, blurred by 28 points with
/// transparency beyond its edges, saturation × 1.8, at opacity 0.5, under a black gradient from
/// 0.66 at the leading edge to 0.34 at the trailing edge, cut to the card's continuous rounded
/// rectangle of radius 15.
///
/// The blur is the expensive part: it runs at a quarter of the resolution, once for each artwork,
/// card size and device pixel ratio; every other frame copies the kept image.
class HeroBackdrop {
public:
    static constexpr double blurRadius = 28;
    static constexpr double saturation = 1.8;
    static constexpr double artOpacity = 0.5;
    static constexpr double cornerRadius = 15;

    /// The backdrop of a card of `size` at `devicePixelRatio` (the image carries that ratio).
    const QImage& image(const std::optional<QImage>& artwork, bool hasTrack, const QSizeF& size,
                        double devicePixelRatio);

    /// How many times the backdrop was made: once per artwork, size and ratio.
    int renderCount() const { return m_renderCount; }

    /// The backdrop made afresh, without the cache.
    static QImage render(const std::optional<QImage>& artwork, bool hasTrack, const QSizeF& size,
                         double devicePixelRatio);

private:
    struct Key {
        qint64 artwork = 0;
        bool hasTrack = false;
        QSizeF size;
        double devicePixelRatio = 0;
        bool operator==(const Key&) const = default;
    };

    QImage m_image;
    std::optional<Key> m_key;
    int m_renderCount = 0;
};
