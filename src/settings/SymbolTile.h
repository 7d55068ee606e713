#pragma once

#include "paint/Fonts.h"
#include "paint/SymbolName.h"

#include <QColor>
#include <QWidget>

#include <functional>

class SettingsTheme;

/// A symbol on a tile of its own tint: a rounded square (or, with `circle`, a disc) filled with the
/// tint at a low opacity, the symbol centred in the tint itself. The tint is read at every draw.
class SymbolTile : public QWidget {
    Q_OBJECT
public:
    using Tint = std::function<QColor()>;

    struct Look {
        double side;
        double cornerRadius;  ///< ignored for a circle
        bool circle;
        double fillOpacity;
        double symbolSize;
        Fonts::Weight weight;
    };

    SymbolTile(SettingsTheme& theme, SymbolName name, Look look, Tint tint, QWidget* parent = nullptr);

    QColor tint() const { return m_tint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SymbolName m_name;
    Look m_look;
    Tint m_tint;
};
