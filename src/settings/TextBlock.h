#pragma once

#include "paint/Fonts.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

class SettingsTheme;

/// A piece of text the settings window shows: always plain text (an "&" is an ampersand, markup
/// is shown as written), painted at its exact size (12.5 stays 12.5), in a colour read from the
/// theme at every draw. On one line by default; `setWrapping` lets it break between words to the
/// width it gets, growing in height. Takes no input.
class TextBlock : public QWidget {
    Q_OBJECT
public:
    using ColorRole = std::function<QColor(const SettingsTheme&)>;

    TextBlock(SettingsTheme& theme, double pixelSize, Fonts::Weight weight, ColorRole color,
              const QString& text = {}, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setColorRole(ColorRole color);
    /// Aligns the lines within the block's width (leading by default).
    void setAlignment(Qt::Alignment alignment);
    void setWrapping(bool wrapping);
    /// Extra space after every character, in pixels.
    void setLetterSpacing(double spacing);
    /// Digits of equal width, so a changing number keeps its neighbours still (one line only).
    void setMonoDigits(bool mono);
    QFont font() const { return m_font; }
    QColor color() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_wrapping; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double lineHeight() const;
    double naturalWidth() const;
    void changed();

    SettingsTheme& m_theme;
    QFont m_font;
    ColorRole m_color;
    QString m_text;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    bool m_wrapping = false;
    bool m_monoDigits = false;
};

/// Colour roles of the palette, for `TextBlock`.
namespace TextColor {
TextBlock::ColorRole text();
TextBlock::ColorRole sub();
TextBlock::ColorRole red();
TextBlock::ColorRole white();
} // namespace TextColor
