/*
 * Parses hex colour text, and makes white or black at a clamped opacity. `colorFromHex` trims '#'
 * from both ends and scans a hex number from the start of the rest. It then requires that rest to
 * be exactly six grapheme clusters long, giving opaque white otherwise. The low 24 bits of the
 * number supply red, green and blue.
 */
#include "paint/Colors.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

QString trimHashes(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // "##0A84FF#" becomes "0A84FF"; a '#' inside the text is kept.
    while (start < end && text[start] == u'#')
        ++start;
    while (end > start && text[end - 1] == u'#')
        --end;
    return text.mid(start, end - start);
}

int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

/// Reads one hexadecimal number the way the system text scanner does: white space skipped, an
/// optional "0x"/"0X", then digits up to the first non-digit. Saturates instead of overflowing.
uint64_t scanHex(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    // The prefix counts toward the six characters: "0x12AB" scans as 0x12AB, giving red 0, green
    // 0x12, blue 0xAB.
    if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X'))
        i += 2;
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = hexDigitValue(text[i]);
        if (digit < 0)
            break;
        // Shifting a value above max >> 4 would drop high bits, so it is pinned at all ones and
        // stays there.
        if (value > (std::numeric_limits<uint64_t>::max() >> 4))
            value = std::numeric_limits<uint64_t>::max();
        else
            value = (value << 4) | static_cast<uint64_t>(digit);
    }
    return value;
}

qsizetype graphemeCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // Counts the end of each cluster; empty text counts 0.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

} // namespace

QColor colorFromHex(const QString& text)
{
    const QString trimmed = trimHashes(text);
    const uint64_t value = scanHex(trimmed);
    // The scan is not checked: "12345G" has six characters, stops at G and gives 0x012345.
    if (graphemeCount(trimmed) != 6)
        return QColor::fromRgb(255, 255, 255);
    return QColor::fromRgb(static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                           static_cast<int>(value & 0xFF));
}

namespace {
// `std::clamp` passes NaN through unchanged, so NaN is mapped to 0 first.
float clampedOpacity(double opacity) { return std::isnan(opacity) ? 0.0f : static_cast<float>(std::clamp(opacity, 0.0, 1.0)); }
} // namespace

QColor white(double opacity) { return QColor::fromRgbF(1, 1, 1, clampedOpacity(opacity)); }

QColor black(double opacity) { return QColor::fromRgbF(0, 0, 0, clampedOpacity(opacity)); }
