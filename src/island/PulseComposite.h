#pragma once

#include <QRect>
#include <QRegion>

#include <cstdint>
#include <functional>
#include <vector>

class QPainter;

/// A stack of layers in which one pair fades in and out together (the aura's pulse, under the
/// island's body), kept for the ring it repaints fifteen times a second. The stack is drawn
/// through every layer at three strengths of the pulse once; any strength between them is then
/// worked out from them straight into the target's pixels, where a painter blends every layer anew.
///
/// Blending is exactly quadratic in the strength of such a pair (one layer at s, the other at
/// a fixed part of s): the three samples give every strength between them. What is drawn
/// differs from the layers blended by a painter only where the painter rounds each layer and
/// its opacity to whole levels: mostly by a level or none, at a few pixels by up to four.
class PulseComposite {
public:
    /// Draws the whole stack at `strength`, in the widget's coordinates, over a clear target.
    using Paint = std::function<void(QPainter&, double strength)>;

    /// Makes the samples for `region` (whole points of the widget) at `ratio` device pixels a
    /// point (a whole number), the strength running from `lowest` to `highest`. Returns false,
    /// keeping nothing, when the stack changes more between them than the samples hold.
    bool make(const QRegion& region, int ratio, double lowest, double highest, const Paint& paint);
    void clear();
    bool isMade() const { return !m_pieces.empty(); }
    /// The region the samples were made for.
    const QRegion& region() const { return m_region; }

    /// Writes the stack at `strength` where `painter` paints within `clip` (the widget's points,
    /// inside `region`), replacing what lies there. Returns false, writing nothing, unless the
    /// painter paints straight on an image's pixels at the samples' ratio, moved by whole pixels.
    bool draw(QPainter& painter, const QRegion& clip, double strength) const;

private:
    struct Piece {
        /// Where the samples lie, in the widget's device pixels.
        QRect pixels;
        /// The stack at the lowest strength, premultiplied ARGB.
        std::vector<uint32_t> base;
        /// Per channel, signed bytes: the highest strength less the lowest, and the bend of the
        /// curve through the middle one.
        std::vector<uint32_t> slope;
        std::vector<uint32_t> bend;
    };
    std::vector<Piece> m_pieces;
    QRegion m_region;
    int m_ratio = 1;
    double m_lowest = 0;
    double m_highest = 1;
};
