#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>

class QPaintDevice;

/// Metrics of painted text that keep a fractional pixel size. Qt 6.4 loads every face at a
/// whole pixel size (11.5 px becomes 12), so for a fractional size the text is laid out and
/// drawn with the font at four times the size on a painter scaled by ¼, which FreeType then
/// renders at the exact size. `drawTextLine` and `drawMonoDigits` draw this way; views that
/// measure their own text use this class so the two agree.
class TextMetrics {
public:
    /// Metrics of `font` on `device` (its logical DPI turns the point size into pixels; the
    /// primary screen's when none).
    explicit TextMetrics(const QFont& font, const QPaintDevice* device = nullptr);

    /// The size Qt is asked for, in logical pixels.
    double pixelSize() const { return m_pixelSize; }
    double horizontalAdvance(const QString& text) const;
    double ascent() const { return m_metrics.ascent() * m_scale; }
    double descent() const { return m_metrics.descent() * m_scale; }
    double height() const { return m_metrics.height() * m_scale; }
    double lineSpacing() const { return m_metrics.lineSpacing() * m_scale; }
    QString elidedText(const QString& text, Qt::TextElideMode mode, double width) const;

    /// The font to draw with and the scale to draw it at (1 when the size is whole already).
    const QFont& drawingFont() const { return m_drawingFont; }
    double drawingScale() const { return m_scale; }

private:
    QFont m_drawingFont;
    double m_pixelSize;
    double m_scale;
    QFontMetricsF m_metrics;
};
