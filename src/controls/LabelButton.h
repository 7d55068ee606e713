#pragma once

#include "paint/Fonts.h"
#include "paint/SymbolName.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QSizeF>

#include <optional>
#include <utility>

class QPainter;

/// A button that is only its label: an optional symbol and a text, painted in one colour, with
/// no bezel and no highlight of its own when pressed. It acts on release inside it, takes no
/// keyboard focus unless a subclass asks for it, and draws at 35 % of its opacity while
/// disabled. The text is drawn as plain text.
class LabelButton : public QAbstractButton {
    Q_OBJECT
public:
    /// The room between the symbol and the text.
    static constexpr double symbolTextSpacing = 4;
    /// A disabled button draws at this fraction of its opacity.
    static constexpr double disabledOpacity = 0.35;

    explicit LabelButton(QWidget* parent = nullptr);

    void setLabelText(const QString& text, double size, Fonts::Weight weight);
    void setSymbol(SymbolName symbol, double size, Fonts::Weight weight);
    void clearSymbol();
    /// The label's colour.
    void setColor(const QColor& color);
    /// The label takes the palette's highlight: the accent the island passes down its widgets.
    void useAccentColor();
    /// Makes the whole button this size, the label centred in it; otherwise it is as big as its label.
    void setFrameSize(QSizeF size) { m_frame = size; updateGeometry(); }
    /// Room before the label that still belongs to the button.
    void setLeadingPadding(double padding) { m_leadingPadding = padding; updateGeometry(); }
    /// Moves the label up (negative) or down within the button without changing its size.
    void setLabelOffset(double dy) { m_labelOffset = dy; update(); }

    /// The label's own size, in points, without padding or frame.
    QSizeF labelSize() const;
    /// The button's size in points, padding and frame included.
    QSizeF naturalSize() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    QString labelText() const { return m_text; }
    std::optional<SymbolName> symbol() const { return m_symbol; }
    QColor currentColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    /// Paints the label centred in `room`, in the label's colour.
    void paintLabel(QPainter& painter, const QRectF& room) const;

private:
    double symbolSide() const;
    QSizeF measureLabel() const;

    QString m_text;
    QFont m_font;
    std::optional<SymbolName> m_symbol;
    double m_symbolSize = 0;
    Fonts::Weight m_symbolWeight = Fonts::Weight::regular;
    QColor m_color = Qt::white;
    bool m_accentColored = false;
    std::optional<QSizeF> m_frame;
    double m_leadingPadding = 0;
    double m_labelOffset = 0;
    /// The label's size, with the pixel ratio and vertical DPI it was measured at.
    mutable std::optional<std::pair<std::pair<double, int>, QSizeF>> m_measured;
};
