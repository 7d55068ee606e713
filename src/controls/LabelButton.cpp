/*
 * Paints a borderless button whose content is an optional symbol followed by text, centred in the
 * widget. The setters for text and symbol drop the cached measurement, ask layouts to re-query the
 * size and schedule a repaint. labelSize keeps measureLabel's result keyed by device pixel ratio
 * and vertical DPI, and naturalSize, sizeHint and paintLabel all read it. The colour is chosen at
 * paint time by currentColor: a fixed colour, or the palette's Highlight.
 */
#include "controls/LabelButton.h"

#include "paint/Fonts.h"
#include "paint/SymbolRegistry.h"
#include "paint/TextDrawing.h"
#include "paint/TextMetrics.h"

#include <QPainter>

#include <cmath>

LabelButton::LabelButton(QWidget* parent) : QAbstractButton(parent)
{
    // A subclass that wants keyboard focus has to set its own policy after this constructor has
    // run.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::ArrowCursor);
}

void LabelButton::setLabelText(const QString& text, double size, Fonts::Weight weight)
{
    // The cache is dropped first so that the next labelSize call measures the new text and font;
    // otherwise the old size would be kept for as long as the DPI stays the same.
    m_measured.reset();
    m_text = text;
    m_font = Fonts::ui(size, weight, this);
    updateGeometry();
    update();
}

void LabelButton::setSymbol(SymbolName symbol, double size, Fonts::Weight weight)
{
    m_measured.reset();
    m_symbol = symbol;
    m_symbolSize = size;
    m_symbolWeight = weight;
    updateGeometry();
    update();
}

void LabelButton::clearSymbol()
{
    m_measured.reset();
    m_symbol.reset();
    updateGeometry();
    update();
}

void LabelButton::setColor(const QColor& color)
{
    m_color = color;
    // Clears accent mode, so whichever of setColor and useAccentColor was called last decides the
    // colour.
    m_accentColored = false;
    update();
}

void LabelButton::useAccentColor()
{
    m_accentColored = true;
    update();
}

// The accent is read from the palette on every call, so a palette change shows at the next paint
// without any setter being called.
QColor LabelButton::currentColor() const { return m_accentColored ? palette().color(QPalette::Highlight) : m_color; }

// Zero when there is no symbol, so measureLabel adds no width or height for it.
double LabelButton::symbolSide() const { return m_symbol ? SymbolRegistry::boxSide(m_symbolSize) : 0; }

QSizeF LabelButton::labelSize() const
{
    // Measured once per label and screen: rows ask at every layout pass.
    const std::pair<double, int> device{devicePixelRatioF(), logicalDpiY()};
    // Moving to a screen with a different pixel ratio or DPI changes the key and forces a new
    // measurement.
    if (!m_measured || m_measured->first != device)
        m_measured = std::pair{device, measureLabel()};
    return m_measured->second;
}

QSizeF LabelButton::measureLabel() const
{
    const bool hasText = !m_text.isEmpty();
    const double textWidth = hasText ? TextMetrics(m_font, this).horizontalAdvance(m_text) : 0;
    const double textHeight = hasText ? TextMetrics(m_font, this).height() : 0;
    // Spacing counts only when both a symbol and text are present. Example: symbol side 16, text
    // 40 wide and 14 high gives a 60 × 16 label.
    const double spacing = (m_symbol && hasText) ? symbolTextSpacing : 0;
    return {symbolSide() + spacing + textWidth, std::max(symbolSide(), textHeight)};
}

QSizeF LabelButton::naturalSize() const
{
    // A frame replaces the label's size entirely; the leading padding is still added to its width.
    if (m_frame)
        return {m_frame->width() + m_leadingPadding, m_frame->height()};
    const QSizeF label = labelSize();
    return {label.width() + m_leadingPadding, label.height()};
}

QSize LabelButton::sizeHint() const
{
    const QSizeF size = naturalSize();
    // The 1e-6 is subtracted before rounding up, so a width of 24.0000001 from float error gives
    // 24 rather than 25, while 60.3 still gives 61.
    return {int(std::ceil(size.width() - 1e-6)), int(std::ceil(size.height() - 1e-6))};
}

void LabelButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The opacity applies to everything painted after it, symbol and text alike.
    if (!isEnabled())
        painter.setOpacity(disabledOpacity);
    // The room leaves out the leading padding, so the label is centred in the remaining width.
    paintLabel(painter, QRectF(m_leadingPadding, 0, width() - m_leadingPadding, height()));
}

void LabelButton::paintLabel(QPainter& painter, const QRectF& room) const
{
    const QColor color = currentColor();
    const QSizeF label = labelSize();
    // The label's box is centred in the room and shifted down by the offset; if the room is
    // smaller than the label, the box reaches past it.
    const QRectF box(room.center().x() - label.width() / 2, room.center().y() - label.height() / 2 + m_labelOffset,
                     label.width(), label.height());
    double x = box.left();
    if (m_symbol) {
        const double side = symbolSide();
        SymbolRegistry::shared().paint(painter, QRectF(x, box.center().y() - side / 2, side, side), *m_symbol,
                                       m_symbolSize, m_symbolWeight, color);
        // The text starts after the symbol, plus the spacing only when there is text.
        x += side + (m_text.isEmpty() ? 0 : symbolTextSpacing);
    }
    if (!m_text.isEmpty())
        drawTextLine(painter, QRectF(x, box.top(), box.right() - x + 1, box.height()), m_text, m_font, color,
                     Qt::ElideNone);
}
