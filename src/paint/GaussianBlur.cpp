#include "paint/GaussianBlur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Pixels as four floats each (alpha, red, green, blue; premultiplied), row after row.
using Plane = std::vector<float>;

/// Box passes down the columns of a plane of `rows` rows of `rowLength` floats, with transparency
/// beyond the top and bottom. Every row is summed as a whole, so the work runs along memory in
/// long straight loops the compiler vectorises; rows are blurred after transposing.
void blurColumns(Plane& plane, Plane& scratch, int rowLength, int rows, const BoxWidths& boxes)
{
    thread_local std::vector<float> sums, zeros;
    sums.assign(size_t(rowLength), 0.0f);
    zeros.assign(size_t(rowLength), 0.0f); // the transparent rows beyond both edges
    for (int width : boxes.widths) {
        if (width <= 1)
            continue;
        const int radius = width / 2;
        const float scale = 1.0f / static_cast<float>(width);
        std::fill(sums.begin(), sums.end(), 0.0f);
        const float* in = plane.data();
        auto row = [&](int y) { return y >= 0 && y < rows ? in + size_t(y) * size_t(rowLength) : zeros.data(); };
        float* __restrict sum = sums.data();
        // The window for row y covers [y − radius, y + radius]; start with [−radius − 1, radius − 1].
        for (int y = 0; y < std::min(radius, rows); ++y) {
            const float* __restrict r = row(y);
            for (int i = 0; i < rowLength; ++i)
                sum[i] += r[i];
        }
        for (int y = 0; y < rows; ++y) {
            const float* __restrict entering = row(y + radius);
            const float* __restrict leaving = row(y - radius - 1);
            float* __restrict target = scratch.data() + size_t(y) * size_t(rowLength);
            for (int i = 0; i < rowLength; ++i) {
                sum[i] += entering[i] - leaving[i];
                target[i] = sum[i] * scale;
            }
        }
        plane.swap(scratch);
    }
}

/// Swaps rows and columns of a plane of `height` rows × `width` pixels of `channels` floats.
void transpose(const Plane& in, Plane& out, int width, int height, int channels)
{
    const size_t n = size_t(channels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            std::copy_n(&in[(size_t(y) * size_t(width) + size_t(x)) * n], n, &out[(size_t(x) * size_t(height) + size_t(y)) * n]);
    }
}

QRgb premultipliedPixel(const float* channels)
{
    // Non-negative after clamping, so adding a half and truncating rounds (lround is far slower).
    auto channel = [&](int c) { return static_cast<int>(std::clamp(channels[c], 0.0f, 255.0f) + 0.5f); };
    const int alpha = channel(0);
    // Premultiplied: no colour channel may exceed alpha, which rounding alone could cause.
    return qRgba(std::min(channel(1), alpha), std::min(channel(2), alpha), std::min(channel(3), alpha), alpha);
}

} // namespace

BoxWidths gaussianBoxWidths(double sigmaPixels)
{
    // Three successive boxes of widths w give the variance Σ (w² − 1) / 12; pick the odd widths
    // wl and wl + 2, m of the first, so the sum is closest to σ².
    constexpr int passes = 3;
    const double variance = sigmaPixels * sigmaPixels;
    const double ideal = std::sqrt(12 * variance / passes + 1);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    lower = std::max(lower, 1);
    const int upper = lower + 2;
    const double mIdeal = (12 * variance - passes * lower * lower - 4 * passes * lower - 3 * passes) / (-4.0 * lower - 4);
    const int m = std::clamp(static_cast<int>(std::lround(mIdeal)), 0, passes);
    BoxWidths boxes{};
    for (int i = 0; i < passes; ++i)
        boxes.widths[i] = i < m ? lower : upper;
    return boxes;
}

void gaussianBlur(QImage& image, double sigma)
{
    if (image.isNull() || !std::isfinite(sigma) || sigma <= 0)
        return;
    const double sigmaPixels = sigma * image.devicePixelRatio();
    // A coverage mask has one channel to blur, a picture four.
    const bool mask = image.format() == QImage::Format_Alpha8;
    if (!mask && image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    const BoxWidths boxes = gaussianBoxWidths(sigmaPixels);
    const int width = image.width(), height = image.height(), channels = mask ? 1 : 4;

    // Floats throughout, so faint tails are not rounded away between the passes. The planes stay
    // allocated between calls: a glow is blurred every frame while it resizes.
    thread_local Plane plane, scratch;
    plane.resize(size_t(width) * size_t(height) * size_t(channels));
    scratch.resize(plane.size());
    for (int y = 0; y < height; ++y) {
        float* out = &plane[size_t(y) * size_t(width) * size_t(channels)];
        if (mask) {
            const uchar* row = image.constScanLine(y);
            for (int x = 0; x < width; ++x)
                out[x] = static_cast<float>(row[x]);
            continue;
        }
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            out[x * 4 + 0] = static_cast<float>(qAlpha(row[x]));
            out[x * 4 + 1] = static_cast<float>(qRed(row[x]));
            out[x * 4 + 2] = static_cast<float>(qGreen(row[x]));
            out[x * 4 + 3] = static_cast<float>(qBlue(row[x]));
        }
    }
    blurColumns(plane, scratch, width * channels, height, boxes);
    transpose(plane, scratch, width, height, channels); // now `width` rows of `height` pixels
    plane.swap(scratch);
    blurColumns(plane, scratch, height * channels, width, boxes);
    for (int y = 0; y < height; ++y) {
        if (mask) {
            uchar* row = image.scanLine(y);
            for (int x = 0; x < width; ++x)
                row[x] = static_cast<uchar>(std::clamp(plane[size_t(x) * size_t(height) + size_t(y)], 0.0f, 255.0f) + 0.5f);
            continue;
        }
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = premultipliedPixel(&plane[(size_t(x) * size_t(height) + size_t(y)) * 4]);
    }
}
