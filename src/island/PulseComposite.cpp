#include "island/PulseComposite.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
int signedByteAt(uint32_t value, int shift) { return static_cast<int8_t>((value >> shift) & 0xff); }

/// One channel: the slope and bend, scaled by 2^7, times their weights, kept to 1/64 of a level
/// and rounded; the vector path below works out the same numbers.
int blendChannel(int base, int slope, int bend, Weights weights)
{
    const int delta = ((slope * 128 * weights.slope) >> 16) + ((bend * 128 * weights.bend) >> 16);
    return std::clamp(base + ((delta + 32) >> 6), 0, 255);
}

uint32_t blendPixel(uint32_t base, uint32_t slope, uint32_t bend, Weights weights)
{
    std::array<int, 4> channels{};
    for (int i = 0; i < 4; ++i)
        channels[i] = blendChannel(byteAt(base, 8 * i), signedByteAt(slope, 8 * i), signedByteAt(bend, 8 * i), weights);
    // Premultiplied: no colour brighter than the pixel is opaque.
    const int alpha = channels[3];
    uint32_t pixel = static_cast<uint32_t>(alpha) << 24;
    for (int i = 0; i < 3; ++i)
        pixel |= static_cast<uint32_t>(std::min(channels[i], alpha)) << (8 * i);
    return pixel;
}

#ifdef __SSE2__
/// Two pixels' channels (from the low or high half of four) as 16-bit lanes.
__m128i blendHalf(__m128i base16, __m128i slopeHigh, __m128i bendHigh, __m128i slopeWeight, __m128i bendWeight)
{
    // A signed byte in a lane's high half, shifted down by one: the byte times 2^7.
    const __m128i slope = _mm_srai_epi16(slopeHigh, 1);
    const __m128i bend = _mm_srai_epi16(bendHigh, 1);
    __m128i delta = _mm_add_epi16(_mm_mulhi_epi16(slope, slopeWeight), _mm_mulhi_epi16(bend, bendWeight));
    delta = _mm_srai_epi16(_mm_add_epi16(delta, _mm_set1_epi16(32)), 6);
    return _mm_add_epi16(base16, delta);
}

__m128i blendFour(__m128i base, __m128i slope, __m128i bend, __m128i slopeWeight, __m128i bendWeight)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = blendHalf(_mm_unpacklo_epi8(base, zero), _mm_unpacklo_epi8(zero, slope),
                                  _mm_unpacklo_epi8(zero, bend), slopeWeight, bendWeight);
    const __m128i high = blendHalf(_mm_unpackhi_epi8(base, zero), _mm_unpackhi_epi8(zero, slope),
                                   _mm_unpackhi_epi8(zero, bend), slopeWeight, bendWeight);
    const __m128i pixels = _mm_packus_epi16(low, high);
    __m128i alpha = _mm_srli_epi32(pixels, 24);
    alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 8));
    alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
    return _mm_min_epu8(pixels, alpha);
}
#endif

void blendRow(uint32_t* target, const uint32_t* base, const uint32_t* slope, const uint32_t* bend, int count,
              Weights weights)
{
    int i = 0;
#ifdef __SSE2__
    const __m128i slopeWeight = _mm_set1_epi16(weights.slope);
    const __m128i bendWeight = _mm_set1_epi16(weights.bend);
    const auto load = [](const uint32_t* from) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)); };
    for (; i + 4 <= count; i += 4) {
        const __m128i four = blendFour(load(base + i), load(slope + i), load(bend + i), slopeWeight, bendWeight);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), four);
    }
#endif
    for (; i < count; ++i)
        target[i] = blendPixel(base[i], slope[i], bend[i], weights);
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
