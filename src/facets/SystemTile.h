#pragma once

#include "paint/SymbolName.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

class QPaintEvent;

/// One tile of the System facet (temperature, fan speed, download rate): its symbol and caption
/// over its figure, on a faint rounded plate. A tile with a unit ("M/s") shows its figure a size
/// smaller with the unit beside it. A figure the monitor did not measure reads "—", without the
/// unit. A new figure repaints the tile; the same figure again repaints nothing. It lies on the
/// facet's black and paints that black itself, and lets the pointer through to what holds it.
class SystemTile : public QWidget {
    Q_OBJECT
public:
    SystemTile(SymbolName symbol, QString caption, QColor color, QString unit = {}, QWidget* parent = nullptr);

    /// The figure as it reads ("54°", "2360", "↓1.3"), or none when not measured.
    void setFigure(std::optional<QString> figure);
    /// Covers `area` of the parent, with the tile's plate at `tile` in this widget's coordinates.
    void place(const QRect& area, const QRectF& tile);

    /// The height of the tile with its insets, header and figure.
    double naturalHeight() const;
    /// The figure as shown, or "—".
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double headerHeight() const;
    double figureHeight() const;

    SymbolName m_symbol;
    QString m_caption;
    QColor m_color;
    QString m_unit;
    std::optional<QString> m_figure;
    QRectF m_tile;
};
