/*
 * Converts a font's requested size into pixels and, when that is fractional, measures with the
 * font at four times its point size, scaling every result back by a quarter so measurements match
 * the exact size.
 */
#include "paint/TextMetrics.h"

#include "paint/Fonts.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double enlargement = 4; // whole pixels at quarter-pixel steps of the size asked for

// A pixel size set on the font wins; otherwise points convert at `dpi`, so 11 pt at 96 dpi gives
// 14.67 px.
double requestedPixels(const QFont& font, double dpi)
{
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return font.pointSizeF() * dpi / 72.0;
}

bool isWhole(double pixels) { return std::abs(pixels - std::round(pixels)) < 0.01; }

QFont drawingFontFor(const QFont& font, double pixels)
{
    if (isWhole(pixels) || font.pixelSize() > 0)
        return font;
    QFont enlarged = font;
    enlarged.setPointSizeF(font.pointSizeF() * enlargement);
    return enlarged;
}

} // namespace

TextMetrics::TextMetrics(const QFont& font, const QPaintDevice* device)
    : m_drawingFont(drawingFontFor(font, requestedPixels(font, Fonts::logicalDpiOf(device)))),
      m_pixelSize(requestedPixels(font, Fonts::logicalDpiOf(device))),
      m_scale(m_drawingFont == font ? 1.0 : 1.0 / enlargement),
      m_metrics(device ? QFontMetricsF(m_drawingFont, device) : QFontMetricsF(m_drawingFont))
{
}

double TextMetrics::horizontalAdvance(const QString& text) const { return m_metrics.horizontalAdvance(text) * m_scale; }

QString TextMetrics::elidedText(const QString& text, Qt::TextElideMode mode, double width) const
{
    // Widths go into enlarged units: 100 px at scale ¼ elides to 400; a negative width counts as
    // 0.
    return m_metrics.elidedText(text, mode, std::max(width, 0.0) / m_scale);
}
