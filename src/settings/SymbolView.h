#pragma once

#include "paint/Fonts.h"
#include "paint/SymbolName.h"

#include <QColor>
#include <QWidget>

#include <functional>

class SettingsTheme;

/// A symbol centred in a frame of its own size, in a colour read from the theme at every draw.
/// Takes no input.
class SymbolView : public QWidget {
    Q_OBJECT
public:
    using ColorRole = std::function<QColor(const SettingsTheme&)>;

    SymbolView(SettingsTheme& theme, SymbolName name, double pointSize, Fonts::Weight weight, ColorRole color,
               QSizeF frame, QWidget* parent = nullptr);

    void setColorRole(ColorRole color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SettingsTheme& m_theme;
    SymbolName m_name;
    double m_pointSize;
    Fonts::Weight m_weight;
    ColorRole m_color;
};
