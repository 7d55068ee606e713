#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QList>
#include <QRectF>
#include <QString>

#include <limits>
#include <optional>

class QPaintDevice;
class QPainter;

/// How much of an outside text a view lays out at most. A row shows a few dozen characters of a
/// line, and a card as tall as the panel a few dozen lines; laying out a megabyte to show that
/// much would hold up the whole island.
struct TextBound {
    /// UTF-16 code units kept at most.
    qsizetype characters = 0;
    /// Lines kept at most; "\n", "\r\n", "\r", U+2028, U+2029, U+0085, VT and FF end a line.
    qsizetype lines = std::numeric_limits<qsizetype>::max();

    /// More than one line of the widest view holds, even in its narrowest glyphs.
    static constexpr TextBound line() { return {1024}; }
    /// More than a wrapped text shows below the card in a panel 720 points tall: some 25 lines
    /// of at most some 110 characters.
    static constexpr TextBound panel() { return {4096, 64}; }
};

/// What a view draws of the outside text `text`: at most `bound` of it, cut after a whole
/// grapheme cluster and ended with "…" where cut, and without the bidirectional embedding,
/// override and isolate controls (U+202A-U+202E, U+2066-U+2069), so that it reads in the order
/// it is stored: a name stored as "abc", U+202E, "TXT.exe" shows as "abcTXT.exe", never as
/// "abcexe.TXT". The stored text itself is never changed. Every helper below that draws or cuts
/// text draws only this; a view that lays out outside text itself starts from it too.
QString drawnText(const QString& text, TextBound bound = TextBound::line());

/// `text` as one line: line and paragraph breaks, tabs and other control characters become
/// spaces, so outside text never spills onto a second line.
QString singleLineText(const QString& text);

/// `singleLineText(drawnText(text))` cut with an ellipsis to fit `width` in `font` on `device`
/// (nothing cut with `Qt::ElideNone`).
QString elidedLine(const QString& text, const QFont& font, double width, Qt::TextElideMode elide = Qt::ElideRight,
                   const QPaintDevice* device = nullptr);

/// The first line of `drawnText(text)` cut with an ellipsis to fit `width` in `font` on
/// `device`; when more lines follow, it ends with an ellipsis whether or not it was cut, as a
/// one-line text field shows a longer text. Line breaks are "\n", "\r", U+2028 and U+2029.
QString elidedFirstLine(const QString& text, const QFont& font, double width, const QPaintDevice* device = nullptr);
/// The same, measured with `metrics` (for a label, which draws at its font's whole pixel size).
QString elidedFirstLine(const QString& text, const QFontMetricsF& metrics, double width);

/// Draws `drawnText(text)` as plain text on one line in `rect` (never rich text, never mnemonics), elided to
/// the width, vertically centred by default, clipped to `rect`; fractional sizes are kept (see
/// `TextMetrics`). Returns the text drawn.
QString drawTextLine(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
                     Qt::TextElideMode elide = Qt::ElideRight, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

/// The width of `text` with every digit given the same advance (the widest digit's), as
/// tabular figures would: numbers that change do not make their neighbours jitter. (Qt 6.4
/// cannot switch on the font's own tabular figures.)
double monoDigitsWidth(const QString& text, const QFont& font, const QPaintDevice* device = nullptr);

/// Draws one line of `text` with digits in equal cells (see `monoDigitsWidth`), aligned in `rect`
/// (left, right or centre; vertically centred). Returns the width drawn.
double drawMonoDigits(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                      const QColor& color, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

/// One line of text drawn as `drawTextLine` draws it, for a view that repaints the same line
/// again and again: it is elided and shaped only when its text, rectangle, font, elision,
/// alignment or device pixel ratio change; every other time its glyphs are drawn as they are.
class TextLine {
public:
    /// Draws like `drawTextLine(painter, rect, text, font, color, elide, alignment)`; returns the text drawn.
    QString draw(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
                 Qt::TextElideMode elide = Qt::ElideRight, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

    /// How many times the line was laid out.
    int layoutCount() const { return m_layoutCount; }
    /// The text drawn last.
    const QString& shown() const { return m_shown; }

private:
    struct Key {
        QString text;
        QRectF rect;
        QFont font;
        Qt::TextElideMode elide = Qt::ElideRight;
        Qt::Alignment alignment;
        double devicePixelRatio = 0;
        double dpi = 0;
        bool operator==(const Key&) const = default;
    };

    std::optional<Key> m_key;
    QString m_shown;
    /// Positioned for the line's baseline origin.
    QList<QGlyphRun> m_runs;
    QPointF m_origin;
    int m_layoutCount = 0;
};
