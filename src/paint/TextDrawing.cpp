#include "paint/TextDrawing.h"

#include "paint/Fonts.h"
#include "paint/TextMetrics.h"

#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <array>

namespace {

bool breaksLine(QChar c)
{
    const char16_t u = c.unicode();
    return c.category() == QChar::Other_Control || u == 0x2028 || u == 0x2029 || u == 0x0085;
}

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029 || u == 0x0085 || u == 0x000B || u == 0x000C;
}

bool isBidiControl(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

/// Where the `lines`-th line of `text` ends (the index of its break), looking no further than
/// `limit`; `limit` when the text has no more lines before it.
qsizetype endOfLines(const QString& text, qsizetype lines, qsizetype limit)
{
    qsizetype seen = 0;
    for (qsizetype i = 0; i < limit; ++i) {
        if (!isLineBreak(text[i]))
            continue;
        if (++seen == lines)
            return i;
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
    }
    return limit;
}

/// The last grapheme cluster boundary of `text` at or before `position`.
qsizetype clusterStartAtOrBefore(const QString& text, qsizetype position)
{
    // Whether a position is a boundary depends on the text before it and the code point at it
    // only, so the finder is given that much: it would otherwise read the whole text.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.left(position + 2));
    finder.setPosition(position);
    if (finder.isAtBoundary())
        return position;
    const qsizetype start = finder.toPreviousBoundary();
    if (start > 0)
        return start;
    // One cluster longer than the whole bound (a letter under thousands of marks) is no letter
    // anyone can read: it is cut where the bound falls, between two code points.
    return text[position].isLowSurrogate() && text[position - 1].isHighSurrogate() ? position - 1 : position;
}

/// At most `bound` of `text`, cut after a whole cluster and ended with "…" where cut.
QString boundedPrefix(const QString& text, TextBound bound)
{
    const qsizetype limit = std::clamp<qsizetype>(bound.characters, 0, text.size());
    const qsizetype lineEnd = endOfLines(text, bound.lines, limit);
    if (lineEnd == text.size())
        return text;
    // A line break is a cluster of its own: cutting before it splits nothing.
    const qsizetype end = lineEnd < limit ? lineEnd : clusterStartAtOrBefore(text, lineEnd);
    return text.left(end) + QChar(0x2026);
}

/// The advances of the ten digits in a font on a device, and the widest of them.
struct DigitAdvances {
    std::array<double, 10> advance{};
    double widest = 0;
    /// Each digit's glyphs, drawn at its origin: a time that ticks is drawn without shaping it.
    std::array<QList<QGlyphRun>, 10> runs;
};

QList<QGlyphRun> glyphRunsOf(const TextMetrics& metrics, const QPaintDevice* device, const QString& text);

/// Measured once for each font and resolution: a time that ticks every second is drawn with them.
const DigitAdvances& digitAdvances(const TextMetrics& metrics, const QFont& font, const QPaintDevice* device)
{
    static QHash<QString, DigitAdvances> measured;
    const QString key = font.key() + u'|' + QString::number(Fonts::logicalDpiOf(device));
    auto found = measured.constFind(key);
    if (found != measured.constEnd())
        return *found;
    DigitAdvances digits;
    for (int digit = 0; digit < 10; ++digit) {
        const QString glyph(QChar(u'0' + digit));
        digits.advance[digit] = metrics.horizontalAdvance(glyph);
        digits.runs[size_t(digit)] = glyphRunsOf(metrics, device, glyph);
        digits.widest = std::max(digits.widest, digits.advance[digit]);
    }
    return *measured.insert(key, digits);
}

/// Splits `text` into runs of digits and of everything else, calling `run(text, isDigits)`.
template <typename Run>
void forEachRun(const QString& text, Run run)
{
    qsizetype start = 0;
    while (start < text.size()) {
        const bool digits = text[start].isDigit();
        qsizetype end = start;
        while (end < text.size() && text[end].isDigit() == digits)
            ++end;
        run(text.mid(start, end - start), digits);
        start = end;
    }
}

double baselineIn(const QRectF& rect, const TextMetrics& metrics, Qt::Alignment alignment)
{
    if (alignment & Qt::AlignTop)
        return rect.top() + metrics.ascent();
    if (alignment & Qt::AlignBottom)
        return rect.bottom() - metrics.descent();
    return rect.center().y() + (metrics.ascent() - metrics.descent()) / 2;
}

double startIn(const QRectF& rect, double width, Qt::Alignment alignment)
{
    if (alignment & Qt::AlignRight)
        return rect.right() - width;
    if (alignment & Qt::AlignHCenter)
        return rect.center().x() - width / 2;
    return rect.left();
}

/// The glyphs of `text` as drawn with its baseline starting at the origin, at the metrics' exact
/// size. A fractional size is shaped with the enlarged font and drawn with the same glyphs from
/// the face loaded at the exact size, so it is rasterised like any other text.
QList<QGlyphRun> glyphRunsOf(const TextMetrics& metrics, const QPaintDevice* device, const QString& text)
{
    const double scale = metrics.drawingScale();
    // The layout only reads the device's resolution.
    QTextLayout layout(text, metrics.drawingFont(), const_cast<QPaintDevice*>(device));
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return {};
    const double baseline = line.ascent();
    QList<QGlyphRun> runs = layout.glyphRuns();
    for (QGlyphRun& run : runs) {
        QRawFont font = run.rawFont();
        font.setPixelSize(font.pixelSize() * scale);
        QList<QPointF> positions = run.positions();
        for (QPointF& position : positions)
            position = QPointF(position.x() * scale, (position.y() - baseline) * scale);
        run.setRawFont(font);
        run.setPositions(positions);
    }
    return runs;
}

/// Draws `text` with its baseline starting at `origin`, at the metrics' exact size.
void drawRun(QPainter& painter, const TextMetrics& metrics, QPointF origin, const QString& text)
{
    if (metrics.drawingScale() == 1.0) {
        painter.save();
        painter.setFont(metrics.drawingFont());
        painter.drawText(origin, text);
        painter.restore();
        return;
    }
    for (const QGlyphRun& run : glyphRunsOf(metrics, painter.device(), text))
        painter.drawGlyphRun(origin, run);
}

} // namespace

QString drawnText(const QString& text, TextBound bound)
{
    QString drawn = boundedPrefix(text, bound);
    drawn.removeIf(isBidiControl);
    return drawn;
}

QString singleLineText(const QString& text)
{
    QString line = text;
    for (QChar& c : line) {
        if (breaksLine(c))
            c = u' ';
    }
    return line;
}

QString elidedLine(const QString& text, const QFont& font, double width, Qt::TextElideMode elide,
                   const QPaintDevice* device)
{
    const QString line = singleLineText(drawnText(text));
    if (elide == Qt::ElideNone)
        return line;
    return TextMetrics(font, device).elidedText(line, elide, width);
}

namespace {
template <typename Metrics>
QString firstLineElided(const QString& text, const Metrics& metrics, double width)
{
    qsizetype end = 0;
    while (end < text.size() && !isLineBreak(text[end]))
        ++end;
    const QString first = singleLineText(text.left(end));
    if (end == text.size())
        return metrics.elidedText(first, Qt::ElideRight, width);
    // More lines follow: the ellipsis is always shown, so the line is cut to make room for it.
    const QString ellipsis(QChar(0x2026));
    const QString cut = metrics.elidedText(first + ellipsis, Qt::ElideRight, width);
    return cut.endsWith(ellipsis) ? cut : cut + ellipsis;
}
} // namespace

QString elidedFirstLine(const QString& text, const QFont& font, double width, const QPaintDevice* device)
{
    return firstLineElided(drawnText(text), TextMetrics(font, device), width);
}

QString elidedFirstLine(const QString& text, const QFontMetricsF& metrics, double width)
{
    return firstLineElided(drawnText(text), metrics, std::max(width, 0.0));
}

QString drawTextLine(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
                     Qt::TextElideMode elide, Qt::Alignment alignment)
{
    const TextMetrics metrics(font, painter.device());
    const QString line = singleLineText(drawnText(text));
    const QString shown = elide == Qt::ElideNone ? line : metrics.elidedText(line, elide, rect.width());
    const double width = metrics.horizontalAdvance(shown);
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setPen(color);
    // A point, not a rectangle: drawn as one line of plain text, an "&" is no mnemonic.
    drawRun(painter, metrics, {startIn(rect, width, alignment), baselineIn(rect, metrics, alignment)}, shown);
    painter.restore();
    return shown;
}

double monoDigitsWidth(const QString& text, const QFont& font, const QPaintDevice* device)
{
    const TextMetrics metrics(font, device);
    const double cell = digitAdvances(metrics, font, device).widest;
    double width = 0;
    forEachRun(singleLineText(text), [&](const QString& run, bool digits) {
        width += digits ? cell * static_cast<double>(run.size()) : metrics.horizontalAdvance(run);
    });
    return width;
}

double drawMonoDigits(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                      const QColor& color, Qt::Alignment alignment)
{
    const TextMetrics metrics(font, painter.device());
    const QString line = singleLineText(text);
    const DigitAdvances& advances = digitAdvances(metrics, font, painter.device());
    const double cell = advances.widest;
    const double width = monoDigitsWidth(line, font, painter.device());
    double x = startIn(rect, width, alignment);
    const double baseline = baselineIn(rect, metrics, alignment);

    painter.save();
    painter.setPen(color);
    forEachRun(line, [&](const QString& run, bool digits) {
        if (!digits) {
            drawRun(painter, metrics, {x, baseline}, run);
            x += metrics.horizontalAdvance(run);
            return;
        }
        for (QChar digit : run) {
            const QString glyph(digit);
            const char16_t u = digit.unicode();
            const bool measured = u >= u'0' && u <= u'9';
            const double advance = measured ? advances.advance[u - u'0'] : metrics.horizontalAdvance(glyph);
            const QPointF origin(x + (cell - advance) / 2, baseline);
            if (measured) {
                for (const QGlyphRun& glyphRun : advances.runs[u - u'0'])
                    painter.drawGlyphRun(origin, glyphRun);
            } else {
                drawRun(painter, metrics, origin, glyph);
            }
            x += cell;
        }
    });
    painter.restore();
    return width;
}

QString TextLine::draw(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                       const QColor& color, Qt::TextElideMode elide, Qt::Alignment alignment)
{
    QPaintDevice* device = painter.device();
    Key key{text, rect, font, elide, alignment, device ? device->devicePixelRatio() : 1.0,
            device ? double(device->logicalDpiY()) : 0.0};
    if (m_key != key) {
        const TextMetrics metrics(font, device);
        const QString line = singleLineText(drawnText(text));
        m_shown = elide == Qt::ElideNone ? line : metrics.elidedText(line, elide, rect.width());
        const double width = metrics.horizontalAdvance(m_shown);
        m_origin = {startIn(rect, width, alignment), baselineIn(rect, metrics, alignment)};
        m_runs = glyphRunsOf(metrics, device, m_shown);
        m_key = std::move(key);
        ++m_layoutCount;
    }
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setPen(color);
    for (const QGlyphRun& run : m_runs)
        painter.drawGlyphRun(m_origin, run);
    painter.restore();
    return m_shown;
}
