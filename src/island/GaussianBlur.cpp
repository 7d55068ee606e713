#include "island/GaussianBlur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A line of pixels as four interleaved floats each (alpha, red, green, blue; premultiplied).
using Line = std::vector<float>;

/// One box pass of odd width `width` along a line of `count` pixels × 4 channels, with
/// transparent pixels beyond both ends.
void boxPass(const Line& in, Line& out, int count, int width)
{
    const int radius = width / 2;
    const float scale = 1.0f / static_cast<float>(width);
    float sum[4] = {0, 0, 0, 0};
    // The window for pixel i covers [i − radius, i + radius]; start with [−radius, radius − 1].
    for (int j = 0; j < std::min(radius, count); ++j) {
        for (int c = 0; c < 4; ++c)
            sum[c] += in[size_t(j) * 4 + c];
    }
    for (int i = 0; i < count; ++i) {
        const int entering = i + radius, leaving = i - radius - 1;
        if (entering < count) {
            for (int c = 0; c < 4; ++c)
                sum[c] += in[size_t(entering) * 4 + c];
        }
        if (leaving >= 0) {
            for (int c = 0; c < 4; ++c)
                sum[c] -= in[size_t(leaving) * 4 + c];
        }
        for (int c = 0; c < 4; ++c)
            out[size_t(i) * 4 + c] = sum[c] * scale;
    }
}

void blurLine(Line& line, Line& scratch, int count, const BoxWidths& boxes)
{
    for (int width : boxes.widths) {
        if (width <= 1)
            continue;
        boxPass(line, scratch, count, width);
        line.swap(scratch);
    }
}

QRgb premultipliedPixel(const float* channels)
{
    auto channel = [&](int c) { return std::clamp(static_cast<int>(std::lround(channels[c])), 0, 255); };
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
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    const BoxWidths boxes = gaussianBoxWidths(sigmaPixels);
    const int width = image.width(), height = image.height();

    // The horizontal passes write floats that the vertical passes read, so faint tails are not
    // rounded away between the two directions.
    std::vector<float> plane(size_t(width) * size_t(height) * 4);
    Line line(size_t(std::max(width, height)) * 4), scratch(line.size());
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            float* channels = &line[size_t(x) * 4];
            channels[0] = static_cast<float>(qAlpha(row[x]));
            channels[1] = static_cast<float>(qRed(row[x]));
            channels[2] = static_cast<float>(qGreen(row[x]));
            channels[3] = static_cast<float>(qBlue(row[x]));
        }
        blurLine(line, scratch, width, boxes);
        std::copy_n(line.begin(), size_t(width) * 4, plane.begin() + std::ptrdiff_t(size_t(y) * size_t(width) * 4));
    }
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y)
            std::copy_n(&plane[(size_t(y) * size_t(width) + size_t(x)) * 4], 4, &line[size_t(y) * 4]);
        blurLine(line, scratch, height, boxes);
        for (int y = 0; y < height; ++y)
            std::copy_n(&line[size_t(y) * 4], 4, &plane[(size_t(y) * size_t(width) + size_t(x)) * 4]);
    }
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = premultipliedPixel(&plane[(size_t(y) * size_t(width) + size_t(x)) * 4]);
    }
}
