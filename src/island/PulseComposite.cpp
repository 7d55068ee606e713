#include "island/PulseComposite.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace {

/// How much of the slope and of the bend a strength takes, in 1/32767: t and 2t(t − 1), with t
/// from 0 at the lowest strength to 1 at the highest.
struct Weights {
    int16_t slope = 0;
    int16_t bend = 0;
};

Weights weightsAt(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return {static_cast<int16_t>(std::lround(t * 32767)), static_cast<int16_t>(std::lround(2 * t * (t - 1) * 32767))};
}

int byteAt(uint32_t value, int shift) { return static_cast<int>((value >> shift) & 0xff); }

/// One channel: the slope and bend, scaled by 2^7, times their weights (the high half of each
/// 16-bit product), kept to 1/64 of a level and rounded. Written in 16-bit steps that a compiler
/// turns into vector instructions, eight or sixteen channels at a time.
uint8_t blendChannel(uint8_t base, int8_t slope, int8_t bend, Weights weights)
{
    const auto highHalf = [](int16_t value, int16_t weight) {
        return static_cast<int16_t>((int32_t(value) * int32_t(weight)) >> 16);
    };
    const int16_t delta = static_cast<int16_t>(highHalf(static_cast<int16_t>(slope * 128), weights.slope) +
                                               highHalf(static_cast<int16_t>(bend * 128), weights.bend));
    const int16_t level = static_cast<int16_t>(base + ((delta + 32) >> 6));
    return static_cast<uint8_t>(std::clamp<int16_t>(level, 0, 255));
}

void blendRow(uint32_t* target, const uint32_t* base, const uint32_t* slope, const uint32_t* bend, int count,
              Weights weights)
{
    // Channel by channel over the row's bytes, then each pixel kept premultiplied: no colour
    // brighter than the pixel is opaque.
    auto* out = reinterpret_cast<uint8_t*>(target);
    const auto* baseBytes = reinterpret_cast<const uint8_t*>(base);
    const auto* slopeBytes = reinterpret_cast<const int8_t*>(slope);
    const auto* bendBytes = reinterpret_cast<const int8_t*>(bend);
    const int bytes = 4 * count;
    for (int i = 0; i < bytes; ++i)
        out[i] = blendChannel(baseBytes[i], slopeBytes[i], bendBytes[i], weights);
    for (int i = 0; i < count; ++i) {
        const uint32_t pixel = target[i];
        const uint32_t alpha = pixel >> 24;
        uint32_t kept = pixel & 0xff000000u;
        for (int shift = 0; shift < 24; shift += 8)
            kept |= std::min((pixel >> shift) & 0xff, alpha) << shift;
        target[i] = kept;
    }
}

/// The image `painter` paints on, when it paints straight on the pixels of a premultiplied one
/// (as a widget painting into its window's backing store does); null otherwise.
QImage* paintedImageOf(QPainter& painter)
{
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster)
        return nullptr;
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    // A shared image would be copied at the first write, away from what the painter paints on.
    if (image->format() != QImage::Format_ARGB32_Premultiplied || !image->isDetached())
        return nullptr;
    return image;
}

QImage sampleOf(const QRect& rect, int ratio, double strength, const PulseComposite::Paint& paint)
{
    QImage image(rect.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(-QPointF(rect.topLeft()));
    paint(painter, strength);
    return image;
}

} // namespace

bool PulseComposite::make(const QRegion& region, int ratio, double lowest, double highest, const Paint& paint)
{
    clear();
    if (ratio < 1 || !(highest > lowest))
        return false;
    std::vector<Piece> pieces;
    for (const QRect& rect : region) {
        const std::array<QImage, 3> samples{sampleOf(rect, ratio, lowest, paint),
                                            sampleOf(rect, ratio, (lowest + highest) / 2, paint),
                                            sampleOf(rect, ratio, highest, paint)};
        Piece piece;
        piece.pixels = QRect(rect.topLeft() * ratio, rect.size() * ratio);
        const size_t count = size_t(piece.pixels.width()) * size_t(piece.pixels.height());
        piece.base.resize(count);
        piece.slope.resize(count);
        piece.bend.resize(count);
        size_t at = 0;
        for (int y = 0; y < piece.pixels.height(); ++y) {
            const auto* low = reinterpret_cast<const uint32_t*>(samples[0].constScanLine(y));
            const auto* middle = reinterpret_cast<const uint32_t*>(samples[1].constScanLine(y));
            const auto* high = reinterpret_cast<const uint32_t*>(samples[2].constScanLine(y));
            for (int x = 0; x < piece.pixels.width(); ++x, ++at) {
                uint32_t slope = 0, bend = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    const int a = byteAt(low[x], shift), b = byteAt(middle[x], shift), c = byteAt(high[x], shift);
                    const int rise = c - a, curve = a - 2 * b + c;
                    if (rise < -128 || rise > 127 || curve < -128 || curve > 127)
                        return false;
                    slope |= static_cast<uint32_t>(rise & 0xff) << shift;
                    bend |= static_cast<uint32_t>(curve & 0xff) << shift;
                }
                piece.base[at] = low[x];
                piece.slope[at] = slope;
                piece.bend[at] = bend;
            }
        }
        pieces.push_back(std::move(piece));
    }
    m_pieces = std::move(pieces);
    m_region = region;
    m_ratio = ratio;
    m_lowest = lowest;
    m_highest = highest;
    return isMade();
}

void PulseComposite::clear()
{
    m_pieces.clear();
    m_region = QRegion();
}

bool PulseComposite::draw(QPainter& painter, const QRegion& clip, double strength) const
{
    QImage* target = paintedImageOf(painter);
    const QTransform toDevice = painter.deviceTransform();
    if (!target || !isMade() || toDevice.type() > QTransform::TxScale || toDevice.m11() != m_ratio ||
        toDevice.m22() != m_ratio)
        return false;
    const QPoint offset(int(toDevice.dx()), int(toDevice.dy()));
    if (offset.x() != toDevice.dx() || offset.y() != toDevice.dy())
        return false;
    const Weights weights = weightsAt((strength - m_lowest) / (m_highest - m_lowest));
    const QRect onTarget = target->rect().translated(-offset);
    for (const QRect& rect : clip) {
        const QRect pixels = QRect(rect.topLeft() * m_ratio, rect.size() * m_ratio) & onTarget;
        for (const Piece& piece : m_pieces) {
            const QRect area = pixels & piece.pixels;
            if (area.isEmpty())
                continue;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                auto* row = reinterpret_cast<uint32_t*>(target->scanLine(y + offset.y())) + area.left() + offset.x();
                const size_t at = size_t(y - piece.pixels.top()) * size_t(piece.pixels.width()) +
                                  size_t(area.left() - piece.pixels.left());
                blendRow(row, &piece.base[at], &piece.slope[at], &piece.bend[at], area.width(), weights);
            }
        }
    }
    return true;
}
