/*
 * Lays out and paints plain text in one of three ways: a line of equal-width digits, a single line
 * elided at the right, or word-wrapped lines built with QTextLayout. Wrapped text is laid out in
 * the units of TextMetrics' drawing font and its glyph runs are scaled back by the drawing scale,
 * so text appears at the exact pixel size. heightForWidth runs that same layout to report the
 * height a width needs. Setters that change the size go through changed, which updates geometry
 * and repaints; colour and alignment only repaint.
 */
#include "settings/TextBlock.h"

#include "paint/TextDrawing.h"
#include "paint/TextMetrics.h"
#include "settings/SettingsTheme.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <cmath>

namespace {

/// Lays `text` out in lines no wider than `width` with the metrics' drawing font (whose size the
/// metrics' scale brings back to the exact one). Returns the height in logical pixels.
double layOut(QTextLayout& layout, const TextMetrics& metrics, const QString& text, double width,
              Qt::Alignment alignment)
{
    const double scale = metrics.drawingScale();
    layout.setFont(metrics.drawingFont());
    layout.setText(singleLineText(text));
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    // Only the horizontal part of the alignment reaches the layout; vertical placement is left to
    // the caller.
    option.setAlignment(alignment & Qt::AlignHorizontal_Mask);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The layout works in the drawing font's units, so the width is divided by the scale (a
        // scale of 2 turns 200 pixels into 100 units); it is at least one pixel, so a zero width
        // still yields lines.
        line.setLineWidth(std::max(width, 1.0) / scale);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    // Line heights add up in layout units; multiplying by the scale gives logical pixels again.
    return y * scale;
}

/// Draws every line of `layout` at `origin`, glyphs from the face at the exact size.
void drawLines(QPainter& painter, const QTextLayout& layout, double scale, QPointF origin)
{
    for (int i = 0; i < layout.lineCount(); ++i) {
        for (QGlyphRun run : layout.lineAt(i).glyphRuns()) {
            // A scale of 1 draws the runs as laid out; any other scale multiplies both the face's
            // pixel size and every glyph position, so spacing grows with the glyphs.
            if (scale != 1.0) {
                QRawFont font = run.rawFont();
                font.setPixelSize(font.pixelSize() * scale);
                QList<QPointF> positions = run.positions();
                for (QPointF& position : positions)
                    position *= scale;
                run.setRawFont(font);
                run.setPositions(positions);
            }
            painter.drawGlyphRun(origin, run);
        }
    }
}

} // namespace

TextBlock::TextBlock(SettingsTheme& theme, double pixelSize, Fonts::Weight weight, ColorRole color,
                     const QString& text, QWidget* parent)
    : QWidget(parent), m_theme(theme), m_font(Fonts::ui(pixelSize, weight, this)), m_color(std::move(color)),
      m_text(text)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&m_theme, &SettingsTheme::changed, this, qOverload<>(&QWidget::update));
}

void TextBlock::setText(const QString& text)
{
    // Equal text returns early, so no geometry update or repaint follows.
    if (text == m_text)
        return;
    m_text = text;
    changed();
}

void TextBlock::setColorRole(ColorRole color)
{
    m_color = std::move(color);
    update();
}

void TextBlock::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void TextBlock::setWrapping(bool wrapping)
{
    m_wrapping = wrapping;
    QSizePolicy policy = sizePolicy();
    // Wrapping makes the height follow the width through heightForWidth; one line keeps a fixed
    // height.
    policy.setVerticalPolicy(wrapping ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(wrapping);
    setSizePolicy(policy);
    changed();
}

void TextBlock::setLetterSpacing(double spacing)
{
    m_font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    changed();
}

void TextBlock::setMonoDigits(bool mono)
{
    m_monoDigits = mono;
    changed();
}

// An empty role falls back to the palette's text colour.
QColor TextBlock::color() const { return m_color ? m_color(m_theme) : m_theme.palette().text; }

void TextBlock::changed()
{
    updateGeometry();
    update();
}

double TextBlock::lineHeight() const { return TextMetrics(m_font, this).height(); }

double TextBlock::naturalWidth() const
{
    if (m_monoDigits)
        return monoDigitsWidth(m_text, m_font, this);
    // Natural width is the single line's advance, which sizeHint rounds up and adds the margins
    // to.
    return TextMetrics(m_font, this).horizontalAdvance(singleLineText(m_text));
}

QSize TextBlock::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return {static_cast<int>(std::ceil(naturalWidth())) + margins.left() + margins.right(),
            static_cast<int>(std::ceil(lineHeight())) + margins.top() + margins.bottom()};
}

QSize TextBlock::minimumSizeHint() const
{
    if (!m_wrapping)
        return sizeHint();
    // Wrapped text may narrow to a few words a line; its height follows (`heightForWidth`).
    const QMargins margins = contentsMargins();
    // At most 60 pixels wide, or the natural width if that is smaller, and one line high.
    return {std::min(sizeHint().width(), 60),
            static_cast<int>(std::ceil(lineHeight())) + margins.top() + margins.bottom()};
}

int TextBlock::heightForWidth(int width) const
{
    if (!m_wrapping)
        return sizeHint().height();
    const QMargins margins = contentsMargins();
    QTextLayout layout;
    const double height =
        layOut(layout, TextMetrics(m_font, this), m_text, width - margins.left() - margins.right(), m_alignment);
    // The height is never below one line, so empty text keeps the height of a line.
    return static_cast<int>(std::ceil(std::max(height, lineHeight()))) + margins.top() + margins.bottom();
}

void TextBlock::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = contentsRect();
    // Equal-width digits take precedence over wrapping and are always drawn on one line.
    if (m_monoDigits) {
        drawMonoDigits(painter, area, m_text, m_font, color(), m_alignment | Qt::AlignVCenter);
        return;
    }
    if (!m_wrapping) {
        drawTextLine(painter, area, m_text, m_font, color(), Qt::ElideRight, m_alignment | Qt::AlignVCenter);
        return;
    }
    const TextMetrics metrics(m_font, this);
    QTextLayout layout;
    layOut(layout, metrics, m_text, area.width(), m_alignment);
    // The pen's colour is the colour the glyph runs are drawn in.
    painter.setPen(color());
    drawLines(painter, layout, metrics.drawingScale(), area.topLeft());
}

namespace TextColor {
TextBlock::ColorRole text()
{
    return [](const SettingsTheme& theme) { return theme.palette().text; };
}
TextBlock::ColorRole sub()
{
    return [](const SettingsTheme& theme) { return theme.palette().sub; };
}
TextBlock::ColorRole red()
{
    return [](const SettingsTheme& theme) { return theme.palette().red; };
}
TextBlock::ColorRole white()
{
    return [](const SettingsTheme&) { return QColor(Qt::white); };
}
} // namespace TextColor
